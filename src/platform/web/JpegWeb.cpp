// The browser has no libturbojpeg: the live view's JPEG goes through stb
// there, with the same limits as the desktop's codec.
#include <cstring>

#include "platform/Jpeg.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace platform {

namespace {
void Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
}
// stb hands over the JPEG in many pieces, so each call adds to the end of the vector that came in
// as context.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

bool EncodeJpeg(const std::vector<uint8_t>& rgba, int width, int height, int quality, std::vector<uint8_t>& out,
                std::string* error) {
  // The encoder is told only width and height, never the vector's length, so a short buffer would
  // be read past its end. A 2x3 picture must bring exactly 24 bytes.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
    Fail(error, "pixels do not match the picture size");
    return false;
  }
  out.clear();
  // Out-of-range qualities are clamped, not refused: 0 becomes 1 and 250 becomes 100.
  const int q = quality < 1 ? 1 : quality > 100 ? 100 : quality;
  if (!stbi_write_jpg_to_func(Append, &out, width, height, 4, rgba.data(), q)) {
    Fail(error, "the picture did not encode");
    return false;
  }
  return true;
}

// Reads the header first, so the maxSide limit applies before any pixels are unpacked. On failure
// rgba, width and height keep their old values.
bool DecodeJpeg(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& rgba, int& width, int& height,
                std::string* error, int maxSide) {
  int w = 0, h = 0, n = 0;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int len = static_cast<int>(bytes.size());
  if (bytes.empty() || !stbi_info_from_memory(data, len, &w, &h, &n)) {
    Fail(error, "not a JPEG");
    return false;
  }
  if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) {
    Fail(error, "picture of " + std::to_string(w) + "x" + std::to_string(h) + " is too large");
    return false;
  }
  // The last argument forces four channels, so a grey or three-channel JPEG also yields w * h * 4
  // bytes; n only reports what the file had.
  stbi_uc* px = stbi_load_from_memory(data, len, &w, &h, &n, 4);
  if (!px) {
    Fail(error, std::string("damaged JPEG: ") + stbi_failure_reason());
    return false;
  }
  rgba.assign(px, px + static_cast<size_t>(w) * h * 4);
  stbi_image_free(px);
  width = w;
  height = h;
  return true;
}

}  // namespace platform
