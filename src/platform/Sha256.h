#pragma once
// SHA-256 and HMAC-SHA256 (FIPS 180-4, RFC 2104), small and self-contained
// so the platform library builds for the browser too.
#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

using Digest256 = std::array<uint8_t, 32>;

Digest256 Sha256(const void* data, size_t size);
Digest256 HmacSha256(const void* key, size_t keySize, const void* data, size_t dataSize);

}  // namespace platform
