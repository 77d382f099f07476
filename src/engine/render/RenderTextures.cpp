/*
 * Holds one process-wide, replaceable texture reader and forwards reads to it.
 */
#include "engine/render/RenderTextures.h"

#include <utility>

namespace engine {

namespace {
RenderTextures::Reader& Current() {
  static RenderTextures::Reader reader;
  return reader;
}
}  // namespace

void RenderTextures::SetReader(Reader reader) { Current() = std::move(reader); }
bool RenderTextures::HasReader() { return static_cast<bool>(Current()); }

bool RenderTextures::Read(const std::string& name, std::vector<uint8_t>& rgba, int& width, int& height) {
  // With no reader set, this returns false and leaves rgba, width and height untouched.
  return Current() && Current()(name, rgba, width, height);
}

}  // namespace engine
