#pragma once
// Reading back what a texture camera drew (a Camera with a targetTexture),
// for game code that sends it somewhere (the race's live view). The
// renderer backend sets the reader; headless there is none and every read
// is false, so a live view simply sends nothing.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class RenderTextures {
 public:
  // Fills RGBA pixels, top row first, and the texture's size; false when
  // the texture was never drawn.
  using Reader = std::function<bool(const std::string& name, std::vector<uint8_t>& rgba, int& width, int& height)>;
  static void SetReader(Reader reader);
  static bool HasReader();
  static bool Read(const std::string& name, std::vector<uint8_t>& rgba, int& width, int& height);
};

}  // namespace engine
