#pragma once
// Pictures to files (screenshots).
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Writes RGBA pixels whose rows run bottom to top (as GL reads them) as a
// PNG, top row first. False when the file cannot be written.
bool WritePngBottomUp(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace engine
