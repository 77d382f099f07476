/*
 * Carries the live view as a state stream. For a writer, the repeating CaptureFrame fills
 * byteImage and raises statusSend, and the service's stream callback takes the frame at its own
 * pace; for a reader, the callback passes each frame to Receive. Both sides stay idle while
 * Modules::startViewOnline is false.
 */
#include "game/online/SendViewEnemyNew.h"

#include "game/base/Modules.h"
#include "game/online/LiveViewFrame.h"
#include "game/online/NetworkMagnager.h"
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
  // View 0 means no stream object. OnDestroy makes the same test, so it removes nothing for it.
  if (!mp || view == 0) return;
  // The callbacks hold a Ref instead of `this`, because the service may call them after the
  // component is gone; Get then gives null.
  const engine::Ref<SendViewEnemyNew> self(this);
  if (writing) {
    mp->SetStreamWriter(view, [self](std::vector<uint8_t>& frame) {
      SendViewEnemyNew* s = self.Get();
      if (!s || !Modules::startViewOnline || !s->statusSend) return false;
      // Lowered so that one capture goes out once; send ticks without a new capture return false.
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
  if (!live_view::Capture(myRender, quality, sendImage, byteImage)) return;
  // Raised only after a successful capture. A newer capture replaces an unsent one, so frames do
  // not queue up.
  statusSend = true;
}

void SendViewEnemyNew::Receive(const std::vector<uint8_t>& frame) {
  if (!Modules::startViewOnline || !myImage) return;
  live_view::Show(frame, receiveImage, shownPicture, myImage.Get());
}

bool SendViewEnemyNew::NonBlank(const std::vector<uint8_t>& rgba) { return live_view::NonBlank(rgba); }

void SendViewEnemyNew::OnDestroy() {
  CancelInvoke();
  if (platform::Multiplayer* mp = platform::Multiplayer::Current(); mp && viewNumber != 0) mp->RemoveStream(viewNumber);
}
