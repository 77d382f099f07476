#pragma once
// Pictures made while the game runs (downloaded avatars, live-view frames),
// by name, for images to show: an Image whose sprite names a stored picture
// shows it instead of a file of the picture folder. The renderer uploads a
// picture again whenever its version changes. No GL here: the store holds
// pixels only, so it works headless and in tests.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct StoredPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, top row first
  uint64_t version = 0;       // rises on every Set
};

class PictureStore {
 public:
  // Stores (or replaces) a picture; false, storing nothing, when the pixels
  // do not match the size.
  static bool Set(const std::string& name, int width, int height, std::vector<uint8_t> rgba);
  // The picture, or nullptr.
  static const StoredPicture* Find(const std::string& name);
  static void Remove(const std::string& name);
  static void Clear();
};

}  // namespace engine
