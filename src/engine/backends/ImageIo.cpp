/*
 * Flips a bottom-up RGBA image into a second buffer and encodes that as a PNG.
 */
#include "engine/backends/ImageIo.h"

#include <stb_image_write.h>
#include <cstring>

namespace engine {

bool WritePngBottomUp(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
  // Widening before multiplying keeps the byte count from overflowing int.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
  const size_t stride = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> upright(stride * static_cast<size_t>(height));
  // With height 3, output row 0 copies source row 2.
  for (int y = 0; y < height; ++y)
    std::memcpy(upright.data() + stride * static_cast<size_t>(y),
                rgba.data() + stride * static_cast<size_t>(height - 1 - y), stride);
  return stbi_write_png(path.c_str(), width, height, 4, upright.data(), static_cast<int>(stride)) != 0;
}

}  // namespace engine
