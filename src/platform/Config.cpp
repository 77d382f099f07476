#include "platform/Config.h"

#include <toml++/toml.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Input.h"

namespace platform {

const std::map<std::string, std::string>& Config::Defaults() {
  static const std::map<std::string, std::string> d = {
      {"services.score", "http://127.0.0.1:8080/"},
      {"services.link", "http://127.0.0.1:8080/"},
      {"services.geocoding", "http://127.0.0.1:8080"},
      {"services.ads", "http://127.0.0.1:8080/"},
      {"services.privacy_policy", "http://127.0.0.1:8080/privacy.html"},
      // "on" asks the desktop's location service for the player's country;
      // off by default: the device language already gives a country.
      {"device.location", "off"},
      // Insets "T,R,B,L" in pixels the interface keeps clear of, added to
      // the device's own: tries a phone's notch on any screen.
      {"device.safe_area", "0,0,0,0"},
      {"ads.interstitial", "house-interstitial"},
      {"ads.rewarded", "house-rewarded"},
      // The social network: its graph address, the game's app id there and
      // the title of a shared link.
      {"social.graph", "http://127.0.0.1:8080/social/"},
      {"social.app_id", "zembrick"},
      {"social.share_title", "Zembrick - Multiplayer Runner"},
      // How a race's live view travels: "stream" (the room's state streams)
      // or "calls" (a remote call per frame).
      {"race.live_view", "stream"},
  };
  return d;
}

std::string Config::DefaultPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg && *xdg) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && *home ? home : ".") + "/.config";
  }
  return base + "/zembrick/zembrick.toml";
}

Config::Config() : values_(Defaults()) {}

Config Config::Parse(const std::string& text, const std::string& name) {
  Config c;
  toml::table table;
  try {
    table = toml::parse(text, name);
  } catch (const toml::parse_error& e) {
    std::ostringstream msg;
    msg << name << ":" << e.source().begin.line << ": " << e.description();
    throw ConfigError(msg.str());
  }
  for (const auto& [section, node] : table) {
    const std::string s(section.str());
    const toml::table* inner = node.as_table();
    if (!inner) throw ConfigError(name + ": \"" + s + "\" must be a section ([" + s + "])");
    for (const auto& [key, value] : *inner) {
      const std::string full = s + "." + std::string(key.str());
      if (!Defaults().count(full)) throw ConfigError(name + ": unknown setting \"" + full + "\"");
      const auto* str = value.as_string();
      if (!str) throw ConfigError(name + ": \"" + full + "\" must be a text in quotes");
      const std::string v = str->get();
      // Addresses go to the HTTP client and the browser: web addresses only.
      if ((s == "services" || full == "social.graph") && v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0)
        throw ConfigError(name + ": \"" + full + "\" must be an http:// or https:// address");
      if (full == "device.location" && v != "on" && v != "off")
        throw ConfigError(name + ": \"" + full + "\" must be \"on\" or \"off\"");
      if (engine::ScreenInsets insets; full == "device.safe_area" && !engine::ScreenInsets::Parse(v, insets))
        throw ConfigError(name + ": \"" + full + "\" must be four pixel counts \"top,right,bottom,left\"");
      if (full == "race.live_view" && v != "stream" && v != "calls")
        throw ConfigError(name + ": \"" + full + "\" must be \"stream\" or \"calls\"");
      c.values_[full] = v;
      c.set_.push_back(full);
    }
  }
  return c;
}

Config Config::Load(const std::string& path, bool mustExist) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    if (mustExist) throw ConfigError(path + ": no such settings file");
    return Config();
  }
  if (!std::filesystem::is_regular_file(path, ec)) throw ConfigError(path + ": not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ConfigError(path + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), path);
}

const std::string& Config::Get(const std::string& key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) throw ConfigError("no setting \"" + key + "\"");
  return it->second;
}

bool Config::IsSet(const std::string& key) const { return std::count(set_.begin(), set_.end(), key) > 0; }

}  // namespace platform
