// The settings store of the browser build, on the page's local storage: the
// same keys and values the desktop keeps in SQLite (the save store's
// scrambled copies included), each under "<path>/" + key, so the origin's
// storage holds nothing else of ours. Writes wait in memory until Save()
// writes them in one go; a script runs to its end before the tab can close,
// so a save reaches the storage whole or not at all.
//
// Values: "i" + decimal for integers, "s" + text for texts that are valid
// UTF-8 (local storage keeps UTF-16), "x" + hex digits for any other bytes.
// Without local storage (blocked, private mode, full), the store lives in
// memory for the run and says why once.
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/Log.h"
#include "platform/SettingsStore.h"

namespace platform {
namespace {

// clang-format off
EM_JS(int, zem_storage_usable, (), {
  try {
    var k = "zembrick-probe";
    window.localStorage.setItem(k, "1");
    window.localStorage.removeItem(k);
    return 1;
  } catch (e) {
    return 0;
  }
});

// The value under a key as a new UTF-8 string (the caller frees it); 0 when there is none.
EM_JS(char*, zem_storage_get, (const char* key), {
  var v = null;
  try { v = window.localStorage.getItem(UTF8ToString(key)); } catch (e) {}
  if (v === null) return 0;
  var n = lengthBytesUTF8(v) + 1;
  var p = _malloc(n);
  stringToUTF8(v, p, n);
  return p;
});

// Applies {"set": {key: value}, "remove": [keys]} at once; 0 when the storage refused.
EM_JS(int, zem_storage_write, (const char* json), {
  var w = JSON.parse(UTF8ToString(json));
  var s = window.localStorage;
  try {
    for (var i = 0; i < w.remove.length; ++i) s.removeItem(w.remove[i]);
    for (var k in w.set) s.setItem(k, w.set[k]);
    return 1;
  } catch (e) {
    return 0;
  }
});

// Every key that starts with the prefix, as a JSON array (the caller frees it).
EM_JS(char*, zem_storage_keys, (const char* prefix), {
  var p = UTF8ToString(prefix), out = [];
  try {
    var s = window.localStorage;
    for (var i = 0; i < s.length; ++i) {
      var k = s.key(i);
      if (k !== null && k.lastIndexOf(p, 0) === 0) out.push(k);
    }
  } catch (e) {}
  var t = JSON.stringify(out), n = lengthBytesUTF8(t) + 1, m = _malloc(n);
  stringToUTF8(t, m, n);
  return m;
});
// clang-format on

struct Value {
  bool isInt = false;
  int intValue = 0;
  std::string text;
};

// Writes not yet saved, per store: a value, or nullopt for a removal.
struct Pending {
  std::map<std::string, std::optional<Value>, std::less<>> writes;
  bool clearAll = false;  // DeleteAll() since the last save
};
std::map<const SettingsStore*, Pending>& PendingOf() {
  static std::map<const SettingsStore*, Pending> pending;
  return pending;
}

SettingsStore* g_current = nullptr;

bool ValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || b == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

std::string Encode(const Value& v) {
  if (v.isInt) return "i" + std::to_string(v.intValue);
  if (ValidUtf8(v.text)) return "s" + v.text;
  static const char* hex = "0123456789abcdef";
  std::string out = "x";
  for (unsigned char c : v.text) {
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

std::optional<Value> Decode(const std::string& stored) {
  if (stored.empty()) return std::nullopt;
  Value v;
  const std::string body = stored.substr(1);
  switch (stored[0]) {
    case 'i': {
      char* end = nullptr;
      const long n = std::strtol(body.c_str(), &end, 10);
      if (body.empty() || *end) return std::nullopt;
      v.isInt = true;
      v.intValue = static_cast<int>(n);
      return v;
    }
    case 's':
      v.text = body;
      return v;
    case 'x':
      if (body.size() % 2) return std::nullopt;
      for (size_t i = 0; i < body.size(); i += 2) {
        const std::string pair = body.substr(i, 2);
        char* end = nullptr;
        const long byte = std::strtol(pair.c_str(), &end, 16);
        if (*end) return std::nullopt;  // damaged: read as missing
        v.text += static_cast<char>(byte);
      }
      return v;
    default:
      return std::nullopt;  // not written by us: read as missing
  }
}

std::string Take(char* p) {
  std::string s = p ? p : "";
  std::free(p);
  return s;
}

}  // namespace

SettingsStore::SettingsStore(std::string path, Options options) : path_(std::move(path)), options_(options) {
  PendingOf()[this];
  if (path_ == ":memory:") {
    state_ = State::Memory;
  } else if (!zem_storage_usable()) {
    state_ = State::Memory;
    problem_ = "the browser's local storage cannot be used; progress lasts until the page is closed";
    engine::Log("settings store: " + problem_);
  } else {
    state_ = options_.access == Access::ReadOnly ? State::ReadOnly : State::Saving;
  }
}

SettingsStore::~SettingsStore() {
  Save();
  PendingOf().erase(this);
  if (g_current == this) g_current = nullptr;
}

bool SettingsStore::HasKey(std::string_view key) {
  Pending& p = PendingOf()[this];
  if (auto it = p.writes.find(key); it != p.writes.end()) return it->second.has_value();
  if (p.clearAll || state_ == State::Memory) return false;
  return Decode(Take(zem_storage_get((path_ + "/" + std::string(key)).c_str()))).has_value();
}

namespace {
std::optional<Value> Lookup(SettingsStore& store, Pending& p, const std::string& prefix, std::string_view key) {
  if (auto it = p.writes.find(key); it != p.writes.end()) return it->second;
  if (p.clearAll || store.state() == SettingsStore::State::Memory) return std::nullopt;
  return Decode(Take(zem_storage_get((prefix + "/" + std::string(key)).c_str())));
}
}  // namespace

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) {
  const std::optional<Value> v = Lookup(*this, PendingOf()[this], path_, key);
  return v && !v->isInt ? v->text : std::string(defaultValue);
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) {
  const std::optional<Value> v = Lookup(*this, PendingOf()[this], path_, key);
  return v && v->isInt ? v->intValue : defaultValue;
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
  PendingOf()[this].writes[std::string(key)] = Value{false, 0, std::string(value)};
}

void SettingsStore::SetInt(std::string_view key, int value) {
  PendingOf()[this].writes[std::string(key)] = Value{true, value, {}};
}

void SettingsStore::DeleteKey(std::string_view key) { PendingOf()[this].writes[std::string(key)] = std::nullopt; }

void SettingsStore::DeleteAll() {
  Pending& p = PendingOf()[this];
  p.writes.clear();
  p.clearAll = true;
}

std::vector<SettingsStore::Entry> SettingsStore::AllEntries() {
  Pending& p = PendingOf()[this];
  std::map<std::string, Value> all;
  if (!p.clearAll && state_ != State::Memory) {
    const std::string prefix = path_ + "/";
    for (const std::string& full : nlohmann::json::parse(Take(zem_storage_keys(prefix.c_str()))))
      if (auto v = Decode(Take(zem_storage_get(full.c_str())))) all[full.substr(prefix.size())] = *v;
  }
  for (const auto& [key, v] : p.writes)
    if (v)
      all[key] = *v;
    else
      all.erase(key);
  std::vector<Entry> out;
  for (auto& [key, v] : all) out.push_back({key, v.isInt, v.intValue, v.isInt ? std::string() : v.text});
  return out;
}

void SettingsStore::Save() {
  if (state_ != State::Saving) return;  // memory and read-only stores keep their writes in the pending list
  Pending& p = PendingOf()[this];
  if (p.writes.empty() && !p.clearAll) return;
  const std::string prefix = path_ + "/";
  nlohmann::json w = {{"set", nlohmann::json::object()}, {"remove", nlohmann::json::array()}};
  if (p.clearAll)
    for (const std::string& full : nlohmann::json::parse(Take(zem_storage_keys(prefix.c_str()))))
      w["remove"].push_back(full);
  for (const auto& [key, v] : p.writes) {
    if (v)
      w["set"][prefix + key] = Encode(*v);
    else
      w["remove"].push_back(prefix + key);
  }
  if (!zem_storage_write(w.dump().c_str())) {
    if (problem_.empty()) {
      problem_ = "the browser refused to keep the progress (storage full?); it lasts until the page is closed";
      engine::Log("settings store: " + problem_);
    }
    return;  // kept pending: this run still reads its own writes
  }
  p.writes.clear();
  p.clearAll = false;
  problem_.clear();
}

std::string SettingsStore::SetAside(const std::string& what, const std::string& why) {
  if (state_ != State::Saving) return "";
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::gmtime(&now));
  const std::string aside = path_ + "." + what + "-" + stamp;
  // Copy every saved value under the new prefix, then start empty.
  Save();
  std::vector<Entry> entries = AllEntries();
  nlohmann::json w = {{"set", nlohmann::json::object()}, {"remove", nlohmann::json::array()}};
  for (const Entry& e : entries) w["set"][aside + "/" + e.key] = Encode(Value{e.isInt, e.intValue, e.text});
  if (!zem_storage_write(w.dump().c_str())) return "";
  DeleteAll();
  Save();
  movedAside_ = aside;
  engine::Log("settings store: " + why + "; the old values are kept under " + aside);
  return aside;
}

SettingsStore& SettingsStore::Current() {
  if (g_current) return *g_current;
  static SettingsStore* fallback = [] {
    engine::Log("settings store: none set up; settings live in memory for this run");
    return new SettingsStore(":memory:");  // lives to the end of the page, on purpose
  }();
  return *fallback;
}

void SettingsStore::SetCurrent(SettingsStore* store) { g_current = store; }

}  // namespace platform
