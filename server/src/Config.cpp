/*
 * Loads the server's settings by laying a TOML file over a ServerConfig that already holds usable
 * values. LoadConfigFile parses the file, has RefuseUnknownKeys reject names it does not know,
 * then passes each setting through Read, which leaves the field alone when its key is absent. Most
 * whole numbers go through a signed 64-bit local, are checked against a range and only then cast
 * into the narrower field. The [social] section is left to its own loader, called last.
 * SplitListen is independent of all this and cuts a listen text into address and port.
 */
#include "Config.h"

#include <toml++/toml.h>
#include <set>
#include <stdexcept>

namespace zem::server {

namespace {

// Copies one setting into its field. T is deduced from the field, so the field's type decides what
// the file may hold; a double field also takes a whole number such as 20. The key text serves only
// the error message, so it has to be kept in step with the lookup by hand.
template <typename T>
void Read(const toml::node_view<toml::node>& node, const char* key, T& into, const std::string& path) {
  // An absent key or section is no error: the value already in the field stands.
  if (!node) return;
  auto v = node.value<T>();
  if (!v) throw std::runtime_error(path + ": " + key + " has the wrong type");
  into = *v;
}

}  // namespace

// A misspelt key would otherwise be ignored without a word.
static void RefuseUnknownKeys(const toml::table& t, const std::string& path) {
  // Keys inside a section are listed as "section.key", top-level ones by their bare name. A new
  // setting needs an entry here as well as its Read call below, or files that use it are refused.
  static const std::set<std::string> known = {"listen",
                                              "data_dir",
                                              "database",
                                              "threads",
                                              "log.level",
                                              "log.requests",
                                              "http.base_path",
                                              "http.health_path",
                                              "http.max_body_bytes",
                                              "http.idle_timeout_seconds",
                                              "http.trusted_proxies",
                                              "rate_limit.per_second",
                                              "rate_limit.burst",
                                              "storage.batch_max",
                                              "storage.writers",
                                              "storage.journal_mb",
                                              "scores.max_score",
                                              "scores.max_race_results",
                                              "scores.max_name_chars",
                                              "links.path",
                                              "links.pages",
                                              "links.icon_path",
                                              "links.icon_file",
                                              "ads.path",
                                              "ads.catalogue_file",
                                              "ads.fill",
                                              "goals.file",
                                              "goals.utc_offset_minutes",
                                              "web.dir",
                                              "rooms.path",
                                              "rooms.max_message",
                                              "rooms.idle_seconds",
                                              "rooms.max_players"};
  // Looks two levels deep, which is as far as the settings go: level under [log] is looked up as
  // "log.level".
  for (const auto& [key, node] : t) {
    const std::string name(key.str());
    if (name == "social") continue;  // LoadSocialSettings checks its own keys
    // What a node is decides how it is looked up. A plain value such as log = 1 is searched as
    // "log", which is not in the set, so a section name used as a value is refused too.
    if (const toml::table* section = node.as_table()) {
      for (const auto& [inner, value] : *section) {
        (void)value;
        if (!known.count(name + "." + std::string(inner.str())))
          throw std::runtime_error(path + ": unknown setting " + name + "." + std::string(inner.str()));
      }
    } else if (!known.count(name)) {
      throw std::runtime_error(path + ": unknown setting " + name);
    }
  }
}

// Fields are written as they are read, so a throw halfway leaves c with some settings from the
// file and some from before. A caller that catches the error should not go on with that c.
void LoadConfigFile(const std::string& path, ServerConfig& c) {
  toml::table t;
  try {
    t = toml::parse_file(path);
  } catch (const toml::parse_error& e) {
    // Rethrown with the path in front, so a syntax error reads like the other errors of this
    // loader.
    throw std::runtime_error(path + ": " + std::string(e.description()));
  }
  // Runs before the first Read, so a file with an unknown key is refused while c is still
  // untouched.
  RefuseUnknownKeys(t, path);
  Read(t["listen"], "listen", c.listen, path);
  Read(t["data_dir"], "data_dir", c.dataDir, path);
  Read(t["database"], "database", c.database, path);
  // The signed 64-bit local lets a value such as -1 reach the range check and get its message, and
  // makes the cast afterwards lossless. It starts from the current field, so an absent key writes
  // the same value back; that value has to pass the check as well.
  int64_t threads = c.threads;
  Read(t["threads"], "threads", threads, path);
  if (threads < 0 || threads > 1024) throw std::runtime_error(path + ": threads out of range");
  c.threads = static_cast<unsigned>(threads);
  Read(t["log"]["level"], "log.level", c.logLevel, path);
  Read(t["log"]["requests"], "log.requests", c.logRequests, path);

  Read(t["http"]["base_path"], "http.base_path", c.basePath, path);
  Read(t["http"]["health_path"], "http.health_path", c.healthPath, path);
  int64_t body = static_cast<int64_t>(c.maxBodyBytes), idle = c.idleTimeoutSeconds;
  Read(t["http"]["max_body_bytes"], "http.max_body_bytes", body, path);
  Read(t["http"]["idle_timeout_seconds"], "http.idle_timeout_seconds", idle, path);
  // Both ends are allowed: 64 up to 1 << 20, which is 1048576 bytes. Both numbers are checked
  // before either is stored.
  if (body < 64 || body > (1 << 20)) throw std::runtime_error(path + ": http.max_body_bytes out of range");
  if (idle < 1 || idle > 3600) throw std::runtime_error(path + ": http.idle_timeout_seconds out of range");
  c.maxBodyBytes = static_cast<size_t>(body);
  c.idleTimeoutSeconds = static_cast<unsigned>(idle);
  Read(t["rate_limit"]["per_second"], "rate_limit.per_second", c.ratePerSecond, path);
  Read(t["rate_limit"]["burst"], "rate_limit.burst", c.rateBurst, path);
  // The view tests false when the key is absent, and the list then stays as it is. Entries found
  // here are added to those c already holds, unlike links.pages below, which replaces its list.
  if (auto proxies = t["http"]["trusted_proxies"]; proxies) {
    const toml::array* arr = proxies.as_array();
    if (!arr) throw std::runtime_error(path + ": http.trusted_proxies must be a list of addresses");
    for (const auto& p : *arr) {
      auto s = p.value<std::string>();
      // An entry of another type refuses the file; the ones before it have already been added.
      if (!s) throw std::runtime_error(path + ": http.trusted_proxies must be a list of addresses");
      c.trustedProxies.push_back(*s);
    }
  }

  int64_t batch = static_cast<int64_t>(c.batchMax);
  Read(t["storage"]["batch_max"], "storage.batch_max", batch, path);
  if (batch < 1 || batch > 100000) throw std::runtime_error(path + ": storage.batch_max out of range");
  c.batchMax = static_cast<size_t>(batch);
  int64_t writers = c.writers;
  Read(t["storage"]["writers"], "storage.writers", writers, path);
  // Zero has to pass, as it is the default and stands for a built-in choice.
  if (writers < 0 || writers > 16) throw std::runtime_error(path + ": storage.writers out of range");
  c.writers = static_cast<unsigned>(writers);
  int64_t journalMb = static_cast<int64_t>(c.journalMb);
  Read(t["storage"]["journal_mb"], "storage.journal_mb", journalMb, path);
  if (journalMb < 4 || journalMb > 65536) throw std::runtime_error(path + ": storage.journal_mb out of range");
  c.journalMb = static_cast<size_t>(journalMb);

  // Stored without a range check here. ParseWhole accepts at most 18 digits, so a max_score above
  // 999999999999999999 allows no more than that number does.
  Read(t["scores"]["max_score"], "scores.max_score", c.limits.maxScore, path);
  Read(t["scores"]["max_race_results"], "scores.max_race_results", c.limits.maxRaceResults, path);
  int64_t nameChars = static_cast<int64_t>(c.limits.maxNameChars);
  Read(t["scores"]["max_name_chars"], "scores.max_name_chars", nameChars, path);
  if (nameChars < 1 || nameChars > 256) throw std::runtime_error(path + ": scores.max_name_chars out of range");
  c.limits.maxNameChars = static_cast<size_t>(nameChars);

  Read(t["links"]["path"], "links.path", c.linkPath, path);
  if (auto pages = t["links"]["pages"]; pages) {
    const toml::array* arr = pages.as_array();
    if (!arr) throw std::runtime_error(path + ": links.pages must be a list of addresses");
    // The built-in page goes as soon as the file names a list, so index 0 is the file's first
    // entry. An empty list leaves no pages at all.
    c.linkPages.clear();
    for (const auto& p : *arr) {
      auto s = p.value<std::string>();
      if (!s) throw std::runtime_error(path + ": links.pages must be a list of addresses");
      c.linkPages.push_back(*s);
    }
  }
  Read(t["links"]["icon_path"], "links.icon_path", c.iconPath, path);
  Read(t["links"]["icon_file"], "links.icon_file", c.iconFile, path);

  Read(t["ads"]["path"], "ads.path", c.adsPath, path);
  Read(t["ads"]["catalogue_file"], "ads.catalogue_file", c.adsCatalogueFile, path);
  Read(t["ads"]["fill"], "ads.fill", c.adsFill, path);

  Read(t["goals"]["file"], "goals.file", c.goalsFile, path);
  int64_t offset = c.goalUtcOffsetMinutes;
  Read(t["goals"]["utc_offset_minutes"], "goals.utc_offset_minutes", offset, path);
  // 14 * 60 is 840, so offsets from -840 to 840 minutes pass, both ends included.
  if (offset < -14 * 60 || offset > 14 * 60) throw std::runtime_error(path + ": goals.utc_offset_minutes out of range");
  c.goalUtcOffsetMinutes = static_cast<int>(offset);

  Read(t["web"]["dir"], "web.dir", c.webDir, path);
  Read(t["rooms"]["path"], "rooms.path", c.rooms.path, path);
  // Checked even when the key is absent, so a path that was in c beforehand has to meet the rule
  // too.
  if (c.rooms.path.empty() || c.rooms.path[0] != '/') throw std::runtime_error(path + ": rooms.path must start with /");
  int64_t message = static_cast<int64_t>(c.rooms.maxMessageBytes), roomIdle = c.rooms.idleSeconds,
          players = c.rooms.maxPlayers;
  Read(t["rooms"]["max_message"], "rooms.max_message", message, path);
  Read(t["rooms"]["idle_seconds"], "rooms.idle_seconds", roomIdle, path);
  Read(t["rooms"]["max_players"], "rooms.max_players", players, path);
  // The three room numbers are read first, then checked, then stored, so a bad one leaves all
  // three fields as they were. The message limit runs from 1024 to 16 << 20, which is 16777216
  // bytes.
  if (message < 1024 || message > (16 << 20)) throw std::runtime_error(path + ": rooms.max_message out of range");
  if (roomIdle < 2 || roomIdle > 3600) throw std::runtime_error(path + ": rooms.idle_seconds out of range");
  if (players < 1 || players > 64) throw std::runtime_error(path + ": rooms.max_players out of range");
  c.rooms.maxMessageBytes = static_cast<size_t>(message);
  c.rooms.idleSeconds = static_cast<unsigned>(roomIdle);
  c.rooms.maxPlayers = static_cast<unsigned>(players);
  // Gets the path, not the parsed table, and does its own key checks, which is why
  // RefuseUnknownKeys skips that section.
  social::LoadSocialSettings(path, c.social);
}

// Splits at the last colon, since an IPv6 address has colons of its own: "[::1]:80" gives "::1"
// and 80.
void SplitListen(const std::string& text, std::string& address, unsigned short& port) {
  const size_t colon = text.rfind(':');
  // Refuses a text with no colon, with nothing before it (":8080") or nothing after it ("host:").
  // The address is therefore not empty when front() and back() look at it below.
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
    throw std::runtime_error("listen address must be ADDR:PORT, got \"" + text + "\"");
  // Written before the port is checked, so after a "bad port" error address has changed and port
  // has not.
  address = text.substr(0, colon);
  if (address.front() == '[' && address.back() == ']') address = address.substr(1, address.size() - 2);
  const std::string p = text.substr(colon + 1);
  unsigned long v = 0;
  for (char ch : p) {
    if (ch < '0' || ch > '9') throw std::runtime_error("bad port in \"" + text + "\"");
    v = v * 10 + static_cast<unsigned long>(ch - '0');
    // Tested after each digit, so v stays below 655360 however long the text is and cannot
    // overflow. 65535 passes; 65536 is refused at its last digit.
    if (v > 65535) throw std::runtime_error("bad port in \"" + text + "\"");
  }
  port = static_cast<unsigned short>(v);
}

}  // namespace zem::server
