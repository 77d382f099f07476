#pragma once
// JPEG encoding and decoding of small pictures (the race's live view and
// avatars), RGBA pixels top row first, through libturbojpeg.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Encodes width x height RGBA pixels (alpha dropped) at `quality` 1..100.
// False, with `error`, when the pixels do not match the size.
bool EncodeJpeg(const std::vector<uint8_t>& rgba, int width, int height, int quality, std::vector<uint8_t>& out,
                std::string* error);

// Decodes JPEG bytes into RGBA. False for bytes that are not a JPEG, or a
// picture wider or taller than `maxSide` (a peer cannot make us allocate
// much with a forged header).
bool DecodeJpeg(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& rgba, int& width, int& height,
                std::string* error, int maxSide = 1024);

}  // namespace platform
