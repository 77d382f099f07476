#pragma once
// The browser binding of the multiplayer service: the protocol of
// RoomSession over the page's own WebSocket (binary messages, ws:// or
// wss://). The browser calls back between frames on the page's only thread;
// those callbacks only store what came, and Poll() reads it, as on the desktop.
#include <memory>

#include "platform/RoomSession.h"

namespace platform {

class WebRoomClient : public RoomSession {
 public:
  WebRoomClient() = default;
  ~WebRoomClient() override { StopTransport(); }

 protected:
  std::shared_ptr<RoomTransport> MakeTransport() override;
};

}  // namespace platform
