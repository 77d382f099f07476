#pragma once
// Pictures from the bytes of a PNG or JPEG file (downloaded avatars), as
// RGBA pixels, top row first.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct DecodedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// False, with `error` set, for bytes that are not a picture, or one larger
// than `maxSide` pixels on a side (a hostile file cannot make us allocate
// gigabytes).
bool DecodePicture(const std::string& bytes, DecodedPicture& out, std::string* error, int maxSide = 4096);

// The part of `in` that starts at its lower-left corner, at most `w` by `h`
// pixels (the avatar cut of 128 x 128).
DecodedPicture CutFromLowerLeft(const DecodedPicture& in, int w, int h);

}  // namespace platform
