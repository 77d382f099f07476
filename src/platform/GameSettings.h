#pragma once
// The game's own settings file, "zembrick.toml" in the player's data
// folder: the addresses of the services and pages the game talks to.
//   [addresses]
//   score_service = "https://scores.example.org"
//   link_service = "https://links.example.org"
//   privacy_policy = "https://example.org/privacy.html"
// A missing file or key leaves the built-in default; a value that is not a
// web address is refused with a message naming the file and the key.
#include <optional>
#include <string>

namespace platform {

struct GameSettings {
  static constexpr const char* kFileName = "zembrick.toml";
  std::optional<std::string> scoreService, linkService, privacyPolicy;

  // Reads the file; throws std::runtime_error for a malformed file or a
  // value that is not an http(s) address. No file: nothing set.
  static GameSettings Load(const std::string& path);
};

}  // namespace platform
