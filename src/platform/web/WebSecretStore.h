#pragma once
// Secrets of the browser build (the social network's access token) in the
// game's store on the page's local storage (SettingsStore::Current(), the
// same one the save store uses), never in the clear: each value is
// scrambled with a key stream drawn from a random key of this browser
// (HMAC-SHA256 in counter mode, a fresh nonce per write). A page has no
// secret store of its own; the storage is the origin's alone, and the
// scramble keeps the token out of a casual look or a copied dump of it.
#include <string>

#include "platform/SecretStore.h"

namespace platform {

class WebSecretStore : public SecretStore {
 public:
  std::optional<std::string> Load(const std::string& name) override;
  bool Save(const std::string& name, const std::string& value) override;
  void Erase(const std::string& name) override;
  std::string Describe() const override { return "the browser's storage for this page"; }
};

}  // namespace platform
