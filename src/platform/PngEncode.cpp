/*
 * Checks the size and layout of a pixel buffer and has stb_image_write encode it as PNG into a
 * string.
 */
#include "platform/PngEncode.h"

// Private to this file: the backends and the browser's JPEG carry their own copies.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace platform {

bool EncodePng(const std::vector<uint8_t>& pixels, int width, int height, int channels, std::string& out,
               std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  // At these limits the largest picture is 16384 x 16384 x 4 = 2^30 bytes, which still fits an
  // int.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || (channels != 3 && channels != 4))
    return fail("a PNG needs a size of 1 to 16384 pixels a side and 3 or 4 channels");
  if (pixels.size() != static_cast<size_t>(width) * height * channels)
    return fail("the pixels do not match the picture's size");
  out.clear();
  // A lambda without captures converts to the C callback stb expects, so the string travels
  // through the context pointer.
  const auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
  };
  // The last argument is the row stride: rows follow each other without padding, 300 bytes for 100
  // RGB pixels.
  if (!stbi_write_png_to_func(append, &out, width, height, channels, pixels.data(), width * channels))
    return fail("the PNG could not be written");
  return true;
}

}  // namespace platform
