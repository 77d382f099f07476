#include "game/online/SendViewEnemyNew.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "engine/core/Log.h"
#include "engine/render/RenderTextures.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PictureStore.h"
#include "game/base/Modules.h"
#include "game/online/NetworkMagnager.h"
#include "platform/Jpeg.h"
#include "platform/Multiplayer.h"

void SendViewEnemyNew::Declare(engine::TypeBuilder<SendViewEnemyNew>& t) {
  t.Field("myRender", &SendViewEnemyNew::myRender)
      .Field("myImage", &SendViewEnemyNew::myImage)
      .Field("shownPicture", &SendViewEnemyNew::shownPicture)
      .Field("widthImage", &SendViewEnemyNew::widthImage)
      .Field("heighImage", &SendViewEnemyNew::heighImage)
      .Field("quality", &SendViewEnemyNew::quality)
      .Field("isWriting", &SendViewEnemyNew::isWriting)
      .Field("maxPing", &SendViewEnemyNew::maxPing)
      .Routine("CaptureFrame", &SendViewEnemyNew::CaptureFrame);
}

void SendViewEnemyNew::Begin(int view, bool writing, engine::GameObject* image) {
  platform::Multiplayer* mp = platform::Multiplayer::Current();
  viewNumber = view;
  isWriting = writing;
  myImage = image;
  const size_t bytes = static_cast<size_t>(widthImage) * heighImage * 4;
  sendImage.assign(bytes, 0);
  receiveImage.assign(bytes, 0);
  if (!mp || view == 0) return;
  const engine::Ref<SendViewEnemyNew> self(this);
  if (writing) {
    mp->SetStreamWriter(view, [self](std::vector<uint8_t>& frame) {
      SendViewEnemyNew* s = self.Get();
      if (!s || !Modules::startViewOnline || !s->statusSend) return false;
      s->statusSend = false;
      frame = s->byteImage;
      NetworkMagnager::Stats().framesSent += 1;
      NetworkMagnager::Stats().bytesSent += static_cast<long long>(frame.size());
      return true;
    });
    InvokeRepeating("CaptureFrame", 0.1f, 0.1f);
  } else {
    mp->SetStreamReader(view, [self](const std::vector<uint8_t>& frame, int) {
      if (SendViewEnemyNew* s = self.Get()) s->Receive(frame);
    });
  }
}

void SendViewEnemyNew::CaptureFrame() {
  platform::Multiplayer* mp = platform::Multiplayer::Current();
  if (!Modules::startViewOnline || !mp || mp->PingMs() > maxPing) return;
  int w = 0, h = 0;
  if (!engine::RenderTextures::Read(myRender, sendImage, w, h)) return;
  std::vector<uint8_t> jpeg;
  std::string why;
  if (!platform::EncodeJpeg(sendImage, w, h, quality, jpeg, &why)) {
    engine::Log("race: the live view did not encode (" + why + ")");
    return;
  }
  byteImage = std::move(jpeg);
  statusSend = true;
}

void SendViewEnemyNew::Receive(const std::vector<uint8_t>& frame) {
  if (!Modules::startViewOnline || !myImage) return;
  int w = 0, h = 0;
  std::string why;
  // The live view is small; a larger picture is not one.
  if (!platform::DecodeJpeg(frame, receiveImage, w, h, &why, 512)) {
    engine::Log("race: a live-view frame did not decode (" + why + ")");
    return;
  }
  NetworkMagnager::LiveStats& stats = NetworkMagnager::Stats();
  stats.framesShown += 1;
  if (NonBlank(receiveImage)) stats.framesNonBlank += 1;
  engine::PictureStore::Set(shownPicture, w, h, receiveImage);
  if (auto* image = myImage->GetComponent<engine::Image>()) image->sprite = shownPicture;
}

bool SendViewEnemyNew::NonBlank(const std::vector<uint8_t>& rgba) {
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

void SendViewEnemyNew::OnDestroy() {
  CancelInvoke();
  if (platform::Multiplayer* mp = platform::Multiplayer::Current(); mp && viewNumber != 0) mp->RemoveStream(viewNumber);
}
