#pragma once
// Where the desktop keeps secrets such as the social network's access token:
// the Secret Service (libsecret) when the session has one, otherwise a file
// that only the user can read. Values are never logged.
#include <memory>
#include <optional>
#include <string>

namespace platform {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  virtual std::optional<std::string> Load(const std::string& name) = 0;
  virtual bool Save(const std::string& name, const std::string& value) = 0;
  virtual void Erase(const std::string& name) = 0;
  virtual std::string Describe() const = 0;
};

// A file per name in `folder` (created 0700), each written 0600 through a
// temporary file and a rename, so a crash never leaves half a secret.
class FileSecretStore : public SecretStore {
 public:
  explicit FileSecretStore(std::string folder) : folder_(std::move(folder)) {}
  std::optional<std::string> Load(const std::string& name) override;
  bool Save(const std::string& name, const std::string& value) override;
  void Erase(const std::string& name) override;
  std::string Describe() const override { return "a private file in " + folder_; }

 private:
  std::string PathOf(const std::string& name) const;
  std::string folder_;
};

// The desktop's secret store when one answers on the session bus, else the
// file store in `fallbackFolder`.
std::unique_ptr<SecretStore> OpenSecretStore(const std::string& fallbackFolder);

}  // namespace platform
