/*
 * Keeps named secrets in the settings store as "nonce:scrambled", both in hex. Save() draws a new
 * nonce, scrambles the value with this browser's key and writes the store; Load() reads the same
 * parts back and runs the same Stream() to undo it. The key is itself an entry in that store, made
 * on the first Save().
 */
#include "platform/web/WebSecretStore.h"

#include <cstring>

#include "platform/SettingsStore.h"
#include "platform/Sha256.h"
#include "platform/SocialLoginReturn.h"

namespace platform {
namespace {

constexpr const char* kKeyName = "secret-key";
std::string KeyOf(const std::string& name) { return "secret-" + name; }

std::string Hex(const std::string& bytes) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

// Accepts only what Hex writes: an even count of lower-case digits. "4f" gives 4 * 16 + 15 = 79.
// On failure out may hold the part read so far.
bool Unhex(const std::string& text, std::string& out) {
  if (text.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    int v = 0;
    for (size_t k = 0; k < 2; ++k) {
      const char c = text[i + k];
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + d;
    }
    out += static_cast<char>(v);
  }
  return true;
}

// The same bytes XORed with HMAC(key, nonce | counter) blocks: applied twice it gives them back.
std::string Stream(const std::string& key, const std::string& nonce, const std::string& data) {
  std::string out = data;
  // Each block covers 32 bytes, so 40 bytes take two, the second used for 8. The block number goes
  // in as four bytes, lowest first; changing that order would make stored secrets unreadable.
  for (size_t block = 0; block * 32 < data.size(); ++block) {
    std::string in = nonce;
    for (int s = 0; s < 4; ++s) in += static_cast<char>((block >> (8 * s)) & 0xFF);
    const Digest256 d = HmacSha256(key.data(), key.size(), in.data(), in.size());
    for (size_t i = 0; i < 32 && block * 32 + i < data.size(); ++i) out[block * 32 + i] ^= static_cast<char>(d[i]);
  }
  return out;
}

// Load passes false, so reading never creates a key. A new key is only set here, and reaches the
// storage with the caller's store.Save().
std::string BrowserKey(bool make) {
  SettingsStore& store = SettingsStore::Current();
  std::string key = store.GetString(kKeyName);
  if (key.empty() && make) {
    key = SocialRandomText(32);
    store.SetString(kKeyName, key);
  }
  return key;
}

}  // namespace

std::optional<std::string> WebSecretStore::Load(const std::string& name) {
  const std::string stored = SettingsStore::Current().GetString(KeyOf(name));
  const std::string key = BrowserKey(false);
  const size_t colon = stored.find(':');
  std::string nonce, scrambled;
  if (stored.empty() || key.empty() || colon == std::string::npos || !Unhex(stored.substr(0, colon), nonce) ||
      !Unhex(stored.substr(colon + 1), scrambled))
    return std::nullopt;
  return Stream(key, nonce, scrambled);
}

bool WebSecretStore::Save(const std::string& name, const std::string& value) {
  SettingsStore& store = SettingsStore::Current();
  const std::string key = BrowserKey(true);
  // Twelve random bytes become 16 Base64 characters, stored as 32 hex digits before the colon.
  const std::string nonce = SocialRandomText(12);
  store.SetString(KeyOf(name), Hex(nonce) + ":" + Hex(Stream(key, nonce, value)));
  store.Save();
  // The store's Save() returns nothing, so success is read from the entry and from an empty
  // Problem().
  return store.HasKey(KeyOf(name)) && store.Problem().empty();
}

void WebSecretStore::Erase(const std::string& name) {
  SettingsStore& store = SettingsStore::Current();
  // The browser key stays, since other secrets still depend on it.
  store.DeleteKey(KeyOf(name));
  store.Save();
}

}  // namespace platform
