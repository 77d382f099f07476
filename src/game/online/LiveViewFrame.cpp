#include "game/online/LiveViewFrame.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/render/RenderTextures.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PictureStore.h"
#include "game/online/NetworkMagnager.h"
#include "platform/Jpeg.h"

namespace live_view {

bool Capture(const std::string& render, int quality, std::vector<uint8_t>& rgba, std::vector<uint8_t>& jpeg) {
  int w = 0, h = 0;
  if (!engine::RenderTextures::Read(render, rgba, w, h)) return false;
  std::string why;
  if (!platform::EncodeJpeg(rgba, w, h, quality, jpeg, &why)) {
    engine::Log("race: the live view did not encode (" + why + ")");
    return false;
  }
  return true;
}

bool Show(const std::vector<uint8_t>& frame, std::vector<uint8_t>& rgba, const std::string& picture,
          engine::GameObject* image) {
  int w = 0, h = 0;
  std::string why;
  // The live view is small; a larger picture is not one.
  if (!platform::DecodeJpeg(frame, rgba, w, h, &why, 512)) {
    engine::Log("race: a live-view frame did not decode (" + why + ")");
    return false;
  }
  NetworkMagnager::LiveStats& stats = NetworkMagnager::Stats();
  stats.framesShown += 1;
  if (NonBlank(rgba)) stats.framesNonBlank += 1;
  engine::PictureStore::Set(picture, w, h, rgba);
  if (auto* shown = image ? image->GetComponent<engine::Image>() : nullptr) shown->sprite = picture;
  return true;
}

bool NonBlank(const std::vector<uint8_t>& rgba) {
  if (rgba.size() < 8) return false;
  // A picture of a run has sky, road and buildings: its pixels spread far
  // wider than the noise JPEG leaves on a flat colour.
  int lo = 255, hi = 0;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const int luma = (rgba[i] * 3 + rgba[i + 1] * 6 + rgba[i + 2]) / 10;
    lo = std::min(lo, luma);
    hi = std::max(hi, luma);
  }
  return hi - lo > 40;
}

}  // namespace live_view
