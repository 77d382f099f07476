/*
 * Reads the [social] table of a TOML file over the values already in the caller's SocialConfig. A
 * key that is absent leaves its field as it was; an unknown key, a wrong type or a value out of
 * range throws a runtime_error naming the file and the setting. Fields are assigned as they are
 * checked, so after a throw the config may be partly updated.
 */
#include "social/SocialConfig.h"

#include <toml++/toml.h>

#include <set>
#include <stdexcept>

namespace zem::server::social {

void LoadSocialSettings(const std::string& path, SocialConfig& c) {
  toml::table t;
  try {
    t = toml::parse_file(path);
  } catch (const toml::parse_error& e) {
    throw std::runtime_error(path + ": " + std::string(e.description()));
  }
  // Without a [social] table the config stays as the caller passed it.
  const toml::table* s = t["social"].as_table();
  if (!s) return;
  static const std::set<std::string> known = {
      "enabled",         "path",        "clients",         "token_seconds",    "code_seconds", "requests_per_day",
      "max_photo_bytes", "open_signup", "password_rounds", "web_redirect_uris"};
  // Checked before any value is applied, so a misspelt key stops the load instead of silently
  // leaving a default in force.
  for (const auto& [key, node] : *s) {
    (void)node;
    if (!known.count(std::string(key.str())))
      throw std::runtime_error(path + ": unknown setting social." + std::string(key.str()));
  }
  // Always throws, so the code after a failed check may dereference the value without testing it
  // again.
  auto fail = [&](const char* key, const char* why) { throw std::runtime_error(path + ": social." + key + " " + why); };
  // Both bounds are inclusive, and `into` is written only once the value has passed.
  auto integer = [&](const char* key, int64_t& into, int64_t lo, int64_t hi) {
    auto n = (*s)[key];
    if (!n) return;
    auto v = n.value<int64_t>();
    if (!v) fail(key, "must be a whole number");
    if (*v < lo || *v > hi) fail(key, "is out of range");
    into = *v;
  };
  if (auto n = (*s)["enabled"]; n) {
    if (!n.is_boolean()) fail("enabled", "must be true or false");
    c.enabled = *n.value<bool>();
  }
  if (auto n = (*s)["open_signup"]; n) {
    if (!n.is_boolean()) fail("open_signup", "must be true or false");
    c.openSignup = *n.value<bool>();
  }
  if (auto n = (*s)["path"]; n) {
    auto v = n.value<std::string>();
    // The size test comes first, so front and back are not called on an empty string; it also
    // refuses a lone slash.
    if (!v || v->size() < 2 || v->front() != '/' || v->back() == '/') fail("path", "must look like \"/social\"");
    c.path = *v;
  }
  integer("token_seconds", c.tokenSeconds, 1, 365LL * 24 * 3600);
  integer("code_seconds", c.codeSeconds, 1, 600);
  integer("requests_per_day", c.requestsPerDay, 0, 10000);
  // Wide copies, since integer writes an int64_t. They start from the current values, so an absent
  // key writes the same number back.
  int64_t photo = static_cast<int64_t>(c.maxPhotoBytes), rounds = c.passwordRounds;
  integer("max_photo_bytes", photo, 1024, 64 << 20);
  integer("password_rounds", rounds, 1000, 10'000'000);
  c.maxPhotoBytes = static_cast<size_t>(photo);
  c.passwordRounds = static_cast<unsigned>(rounds);
  if (auto n = (*s)["clients"]; n) {
    const toml::array* list = n.as_array();
    if (!list) fail("clients", "must be a list of {id, name, redirect_uris}");
    // A list in the file replaces the clients already there rather than adding to them.
    c.clients.clear();
    for (const auto& item : *list) {
      const toml::table* e = item.as_table();
      if (!e) fail("clients", "must be a list of {id, name, redirect_uris}");
      Client client;
      auto id = (*e)["id"].value<std::string>();
      auto name = (*e)["name"].value<std::string>();
      const toml::array* uris = (*e)["redirect_uris"].as_array();
      if (!id || id->empty() || !name || !uris) fail("clients", "entries need id, name and redirect_uris");
      client.id = *id;
      client.name = *name;
      for (const auto& u : *uris) {
        auto uri = u.value<std::string>();
        if (!uri || (uri->rfind("http://", 0) != 0 && uri->rfind("https://", 0) != 0))
          fail("clients", "redirect_uris must be http(s) addresses");
        client.redirectUris.push_back(*uri);
      }
      c.clients.push_back(std::move(client));
    }
  }
  // Has to follow the clients block: the addresses are attached to the first client, which that
  // block may replace.
  if (auto n = (*s)["web_redirect_uris"]; n) {
    const toml::array* uris = n.as_array();
    if (!uris) fail("web_redirect_uris", "must be a list of http(s) addresses");
    if (c.clients.empty()) fail("web_redirect_uris", "needs a client to belong to");
    for (const auto& u : *uris) {
      auto uri = u.value<std::string>();
      // A whole address with a host and a path: never a pattern.
      const bool web = uri && (uri->rfind("http://", 0) == 0 || uri->rfind("https://", 0) == 0);
      // For an https address with a nine-letter host, host is 8 and path 17. If the two are equal
      // the host is empty, and the address is refused.
      const size_t host = web ? uri->find("://") + 3 : 0;
      const size_t path = web ? uri->find('/', host) : std::string::npos;
      if (!web || path == std::string::npos || path == host || uri->find_first_of("*?# ") != std::string::npos)
        fail("web_redirect_uris", "must be whole http(s) addresses of a page, without patterns, query or fragment");
      c.clients.front().webRedirectUris.push_back(*uri);
    }
  }
}

}  // namespace zem::server::social
