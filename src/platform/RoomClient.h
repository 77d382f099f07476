#pragma once
// The native binding of the multiplayer service: the protocol of
// RoomSession over a WebSocket to the game's server
// (docs/rooms-protocol.md) on a network thread of its own. That thread only
// moves bytes; every message is read, and every event and callback run, on
// the main thread in Poll(), so the room state the game asks about always
// matches the events it has seen.
#include <memory>
#include <string>

#include "platform/RoomSession.h"

namespace platform {

class RoomClient : public RoomSession {
 public:
  RoomClient() = default;
  ~RoomClient() override { StopTransport(); }

  // Splits "ws://host:port/path" (port 80 and path "/" when left out);
  // false for anything else (the native binding speaks plain ws only).
  static bool SplitAddress(const std::string& address, std::string& host, std::string& port, std::string& path);

 protected:
  std::shared_ptr<RoomTransport> MakeTransport() override;
};

}  // namespace platform
