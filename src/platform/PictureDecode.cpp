/*
 * Turns PNG or JPEG bytes into tightly packed RGBA rows, and cuts a corner block out of such a
 * picture. Decoding reads the size first and the pixels second, so the limit applies before pixel
 * memory is allocated.
 */
#include "platform/PictureDecode.h"

#include <algorithm>
#include <cstring>

// Private to this file: the backends carry their own copy of the decoder.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace platform {

bool DecodePicture(const std::string& bytes, DecodedPicture& out, std::string* error, int maxSide) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // The limit of 1 GiB also keeps the length within the int that stb_image takes.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(1) << 30) return fail("no picture");
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int len = static_cast<int>(bytes.size());
  int w = 0, h = 0, n = 0;
  if (!stbi_info_from_memory(data, len, &w, &h, &n)) return fail("not a PNG or JPEG picture");
  if (w <= 0 || h <= 0 || w > maxSide || h > maxSide)
    return fail("picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is too large");
  // The 4 asks for RGBA output whatever the file holds; n still receives the file's own channel
  // count.
  stbi_uc* px = stbi_load_from_memory(data, len, &w, &h, &n, 4);
  if (!px) return fail(stbi_failure_reason() ? stbi_failure_reason() : "could not decode the picture");
  out.width = w;
  out.height = h;
  // The pixels are copied because stb_image's buffer has to go back through stbi_image_free().
  out.rgba.assign(px, px + static_cast<size_t>(w) * h * 4);
  stbi_image_free(px);
  return true;
}

DecodedPicture CutFromLowerLeft(const DecodedPicture& in, int w, int h) {
  DecodedPicture out;
  out.width = std::min(w, in.width);
  out.height = std::min(h, in.height);
  if (out.width <= 0 || out.height <= 0) return DecodedPicture();
  out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
  // Rows are top first: the lower-left block is the last `height` rows.
  for (int y = 0; y < out.height; ++y) {
    // With a height of 200 cut to 128, y = 0 reads row 72 and y = 127 reads row 199, the bottom
    // one.
    const int srcRow = in.height - out.height + y;
    std::memcpy(&out.rgba[static_cast<size_t>(y) * out.width * 4], &in.rgba[static_cast<size_t>(srcRow) * in.width * 4],
                static_cast<size_t>(out.width) * 4);
  }
  return out;
}

}  // namespace platform
