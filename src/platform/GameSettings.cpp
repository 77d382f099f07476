/*
 * Turns the optional settings file into a GameSettings in one pass, filling just the addresses
 * that are present and stopping at the first bad one.
 */
#include "platform/GameSettings.h"

#include <filesystem>
#include <stdexcept>
#include <toml++/toml.h>

#include "platform/WebBrowser.h"

namespace platform {

GameSettings GameSettings::Load(const std::string& path) {
  GameSettings s;
  std::error_code ec;
  // With ec passed, a path that cannot be checked counts as missing instead of throwing.
  if (!std::filesystem::exists(path, ec)) return s;
  toml::table doc;
  try {
    doc = toml::parse_file(path);
  } catch (const toml::parse_error& e) {
    throw std::runtime_error(path + ":" + std::to_string(e.source().begin.line) + ": " + std::string(e.description()));
  }
  auto read = [&](const char* key, std::optional<std::string>& out) {
    const toml::node* node = doc.at_path(std::string("addresses.") + key).node();
    if (!node) return;
    const auto value = node->value<std::string>();
    // A non-string such as 5 gives an empty value and is refused like a bad address.
    if (!value || !IsWebAddress(*value))
      throw std::runtime_error(path + ": addresses." + key + " must be an http:// or https:// address");
    out = *value;
  };
  read("score_service", s.scoreService);
  read("link_service", s.linkService);
  read("privacy_policy", s.privacyPolicy);
  return s;
}

}  // namespace platform
