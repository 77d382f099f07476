/*
 * Keeps pictures in one static map by name; Set overwrites an entry in place and stamps it from a
 * shared counter.
 */
#include "engine/ui/PictureStore.h"

#include <map>

namespace engine {
namespace {

std::map<std::string, StoredPicture>& Store() {
  static std::map<std::string, StoredPicture> s;
  return s;
}
// Remove and Clear leave this alone, so a name stored again gets a higher version than before.
uint64_t gVersion = 0;

}  // namespace

bool PictureStore::Set(const std::string& name, int width, int height, std::vector<uint8_t> rgba) {
  if (name.empty() || width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) return false;
  StoredPicture& p = Store()[name];
  p.width = width;
  p.height = height;
  p.rgba = std::move(rgba);
  p.version = ++gVersion;
  return true;
}

// The pointer holds until that name is removed or the store cleared; a later Set changes the
// picture behind it.
const StoredPicture* PictureStore::Find(const std::string& name) {
  auto it = Store().find(name);
  return it == Store().end() ? nullptr : &it->second;
}

void PictureStore::Remove(const std::string& name) { Store().erase(name); }

void PictureStore::Clear() { Store().clear(); }

}  // namespace engine
