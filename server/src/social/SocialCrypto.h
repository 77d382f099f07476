#pragma once
// The few pieces of cryptography the login needs: random secrets, the
// SHA-256 of a code or token, PKCE's S256 check and salted password hashes.
#include <string>
#include <string_view>

namespace zem::server::social {

// `bytes` random bytes from the kernel, as base64url without padding.
std::string RandomSecret(size_t bytes = 32);
// A random decimal id of `digits` digits, not starting with 0.
std::string RandomDigits(size_t digits);
std::string Base64Url(std::string_view bytes);
std::string Sha256Hex(std::string_view text);
// RFC 7636: BASE64URL(SHA256(verifier)) == challenge; the verifier must be
// 43 to 128 characters of [A-Za-z0-9-._~].
bool PkceMatches(std::string_view verifier, std::string_view challenge);
// BASE64URL(SHA256(verifier)), what the app sends as its code challenge.
std::string PkceChallenge(std::string_view verifier);
// PBKDF2-HMAC-SHA256, 32 bytes, as hex.
std::string PasswordHash(std::string_view password, std::string_view salt, unsigned rounds);
// Comparison whose time does not depend on where the texts differ.
bool SameSecret(std::string_view a, std::string_view b);

}  // namespace zem::server::social
