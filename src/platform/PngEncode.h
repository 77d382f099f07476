#pragma once
// PNG files from pixels (the screenshot the social network's photo post
// sends), desktop and browser alike.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Encodes width x height pixels of `channels` bytes each (3: RGB, 4: RGBA),
// top row first, as the bytes of a PNG file. False, with `error`, when the
// pixels do not match the size.
bool EncodePng(const std::vector<uint8_t>& pixels, int width, int height, int channels, std::string& out,
               std::string* error);

}  // namespace platform
