/*
 * Makes the login's random secrets and turns secrets into texts that can be stored or compared.
 * Fill is the one source of randomness: RandomSecret encodes its bytes with Base64Url, and
 * RandomDigits draws from it byte by byte. The hashes run on the platform's SHA-256 and HMAC and
 * end in Hex or Base64Url, while PkceMatches rebuilds the challenge from the verifier and leaves
 * the comparison to SameSecret. No state is kept between calls.
 */
#include "social/SocialCrypto.h"

#include <sys/random.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/Sha256.h"

namespace zem::server::social {

namespace {
void Fill(void* out, size_t n) {
  auto* p = static_cast<unsigned char*>(out);
  // getrandom may hand back fewer bytes than asked for, so the loop goes on from where the last
  // call stopped.
  while (n > 0) {
    const ssize_t got = getrandom(p, n, 0);
    if (got < 0) throw std::runtime_error("no random bytes from the kernel");
    p += got;
    n -= static_cast<size_t>(got);
  }
}

std::string Hex(const unsigned char* d, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[d[i] >> 4];
    s += digits[d[i] & 15];
  }
  return s;
}
}  // namespace

std::string Base64Url(std::string_view in) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  size_t i = 0;
  // Written as i + 2 < size() because size() - 2 would wrap round for inputs under two bytes.
  // Left-over bytes get no padding: one gives two characters ("M" becomes "TQ"), two give three,
  // so 32 bytes make 43 characters.
  for (; i + 2 < in.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
                       static_cast<unsigned char>(in[i + 2]);
    out += abc[(v >> 18) & 63];
    out += abc[(v >> 12) & 63];
    out += abc[(v >> 6) & 63];
    out += abc[v & 63];
  }
  if (i + 1 == in.size()) {
    const unsigned v = static_cast<unsigned char>(in[i]) << 16;
    out += abc[(v >> 18) & 63];
    out += abc[(v >> 12) & 63];
  } else if (i + 2 == in.size()) {
    const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8);
    out += abc[(v >> 18) & 63];
    out += abc[(v >> 12) & 63];
    out += abc[(v >> 6) & 63];
  }
  return out;
}

std::string RandomSecret(size_t bytes) {
  std::string raw(bytes, '\0');
  Fill(raw.data(), bytes);
  return Base64Url(raw);
}

std::string RandomDigits(size_t digits) {
  std::string s;
  while (s.size() < digits) {
    unsigned char b = 0;
    Fill(&b, 1);
    // Bytes 0 to 249 hold each digit 25 times; 250 to 255 would favour the digits 0 to 5.
    if (b >= 250) continue;  // keeps the digits uniform
    const char d = static_cast<char>('0' + b % 10);
    if (s.empty() && d == '0') continue;
    s += d;
  }
  return s;
}

std::string Sha256Hex(std::string_view text) {
  const auto d = platform::Sha256(text.data(), text.size());
  return Hex(d.data(), d.size());
}

bool PkceMatches(std::string_view verifier, std::string_view challenge) {
  if (verifier.size() < 43 || verifier.size() > 128) return false;
  for (char c : verifier)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
          c == '_' || c == '~'))
      return false;
  return SameSecret(PkceChallenge(verifier), challenge);
}

std::string PkceChallenge(std::string_view verifier) {
  const auto d = platform::Sha256(verifier.data(), verifier.size());
  return Base64Url(std::string_view(reinterpret_cast<const char*>(d.data()), d.size()));
}

std::string PasswordHash(std::string_view password, std::string_view salt, unsigned rounds) {
  // PBKDF2 with one block (32 bytes, the size of one HMAC-SHA256).
  std::string first(salt);
  // Block number 1 in big-endian form. The explicit length is needed because the text begins with
  // zero bytes.
  first += std::string("\0\0\0\1", 4);
  auto u = platform::HmacSha256(password.data(), password.size(), first.data(), first.size());
  auto t = u;
  // The HMAC above counts as the first round, so 20000 rounds make 19999 turns here.
  for (unsigned i = 1; i < rounds; ++i) {
    u = platform::HmacSha256(password.data(), password.size(), u.data(), u.size());
    for (size_t k = 0; k < t.size(); ++k) t[k] ^= u[k];
  }
  return Hex(t.data(), t.size());
}

bool SameSecret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace zem::server::social
