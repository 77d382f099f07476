#pragma once
// The game's settings file: the addresses and identifiers the game needs
// from outside (service addresses, the privacy policy, ad units, social
// network values), in TOML. It lives at $XDG_CONFIG_HOME/zembrick/zembrick.toml
// (~/.config/zembrick/zembrick.toml), or where --config points. A missing
// file means the defaults; a file that does not parse, an unknown key or a
// value of the wrong kind is a ConfigError naming the file, line and key,
// so a typo never silently falls back to a default.
//
//   [services]
//   score = "http://127.0.0.1:8080/"        # base address of the score service
//   link = "http://127.0.0.1:8080/"         # link service (store page, icon)
//   geocoding = "http://127.0.0.1:8080"     # reverse geocoding
//   privacy_policy = "http://127.0.0.1:8080/privacy.html"
//   ads = "http://127.0.0.1:8080/"          # the server that fills house ads
//
//   [social]
//   graph = "http://127.0.0.1:8080/social/" # the social network's graph address
//   app_id = "zembrick"                      # the game's app id there
//   share_title = "Zembrick - Multiplayer Runner"  # title of a shared link
//
//   [ads]
//   interstitial = "house-interstitial"     # ad unit of the interstitial
//   rewarded = "house-rewarded"             # ad unit of the rewarded video
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Config {
 public:
  // The keys the game knows, "section.key", with their defaults: a local
  // zembrick-server on its default port.
  static const std::map<std::string, std::string>& Defaults();
  // $XDG_CONFIG_HOME/zembrick/zembrick.toml, or ~/.config/... without it.
  static std::string DefaultPath();

  // Defaults only.
  Config();
  // The defaults overlaid with the file at `path`; a missing file is fine
  // when `mustExist` is false (the default path), an error otherwise.
  static Config Load(const std::string& path, bool mustExist);
  // The same from text (tests); `name` is used in error messages.
  static Config Parse(const std::string& text, const std::string& name);

  const std::string& Get(const std::string& key) const;
  // True when the key was set by the file rather than by default.
  bool IsSet(const std::string& key) const;

 private:
  std::map<std::string, std::string> values_;
  std::vector<std::string> set_;
};

}  // namespace platform
