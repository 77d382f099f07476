/*
 * Carries the live view as "SendImage" remote calls. Begin sets the role and, for a writer, starts
 * the repeating SendFrame, which captures, encodes and calls; a reader's SendImage decodes the
 * bytes and shows them.
 */
#include "game/online/SendViewEnemy.h"

#include <utility>

#include "game/base/Modules.h"
#include "game/online/LiveViewFrame.h"
#include "game/online/NetworkMagnager.h"
#include "platform/Multiplayer.h"

void SendViewEnemy::Declare(engine::TypeBuilder<SendViewEnemy>& t) {
  t.Field("myRender", &SendViewEnemy::myRender)
      .Field("myImage", &SendViewEnemy::myImage)
      .Field("shownPicture", &SendViewEnemy::shownPicture)
      .Field("widthImage", &SendViewEnemy::widthImage)
      .Field("heighImage", &SendViewEnemy::heighImage)
      .Field("quality", &SendViewEnemy::quality)
      .Field("isWriting", &SendViewEnemy::isWriting)
      .Field("maxPing", &SendViewEnemy::maxPing)
      .Routine("SendFrame", &SendViewEnemy::SendFrame);
}

void SendViewEnemy::OnCreate() {
  // Four bytes per pixel: 120 x 200 x 4 = 96000. The cast comes first so that the product is
  // computed in size_t, not int.
  const size_t bytes = static_cast<size_t>(widthImage) * heighImage * 4;
  sendImage.assign(bytes, 0);
  receiveImage.assign(bytes, 0);
}

void SendViewEnemy::Begin(int view, bool writing, engine::GameObject* image) {
  viewNumber = view;
  isWriting = writing;
  myImage = image;
  // Stops an earlier repeat, so a second Begin does not double the rate and a writer turned reader
  // stops sending.
  CancelInvoke("SendFrame");
  if (writing) InvokeRepeating("SendFrame", 0.1f, 0.1f);
}

void SendViewEnemy::SendFrame() {
  platform::Multiplayer* mp = platform::Multiplayer::Current();
  if (!Modules::startViewOnline || !mp || mp->PingMs() > maxPing) return;
  std::vector<uint8_t> jpeg;
  if (!live_view::Capture(myRender, quality, sendImage, jpeg)) return;
  // Taken before the move below, which leaves jpeg without its bytes.
  const long long size = static_cast<long long>(jpeg.size());
  if (!mp->Call("SendImage", platform::CallTarget::all, {platform::CallArg::Bytes(std::move(jpeg))})) return;
  NetworkMagnager::Stats().framesSent += 1;
  NetworkMagnager::Stats().bytesSent += size;
}

bool SendViewEnemy::SendImage(const std::vector<uint8_t>& jpeg) {
  // The call targets every device, so isWriting keeps a writer from showing its own picture.
  if (isWriting || !Modules::startViewOnline || !myImage) return false;
  return live_view::Show(jpeg, receiveImage, shownPicture, myImage.Get());
}

void SendViewEnemy::OnDestroy() { CancelInvoke(); }
