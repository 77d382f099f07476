#pragma once
// The room service's client side without its transport: the room state,
// the messages of docs/rooms-protocol.md read and written, the events, the
// streams and the send ticks. A binding gives it a RoomTransport that moves
// whole binary messages (RoomClient: Beast on a network thread; the browser
// build: the page's WebSocket), so both speak the protocol the same way.
//
// Sections: what arrived (RoomInbox), the transport (RoomTransport), the
// session (RoomSession).
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Multiplayer.h"

namespace platform {

// What a transport received since the last Poll: messages in order, and per
// object only the newest state frame (a live view wants the latest picture).
struct RoomInbox {
  std::vector<std::string> messages;
  std::vector<std::pair<uint32_t, std::pair<int, std::string>>> states;  // view, (sender, frame)
  bool ended = false;
  std::string why;

  // Sorts one message from the service into the two lists; pongs are the
  // transport's own business (RoomTransport::PongMs) and never reach here.
  void Add(std::string message);
};

// A connection to the service that moves whole binary messages. Open, Send,
// SendState, Close and Take are called on the main thread; a transport may
// work on threads of its own in between. It pings the service a few times a
// second and times the pongs itself, where they arrive.
class RoomTransport {
 public:
  virtual ~RoomTransport() = default;
  // Starts connecting; a bad address ends the transport with the reason.
  virtual void Open(const std::string& address) = 0;
  // In order, after the connection is up.
  virtual void Send(std::string message) = 0;
  // A state frame: an unsent older frame of the same view gives way to it.
  virtual void SendState(uint32_t view, std::string message) = 0;
  // What is queued goes out, then a normal close; the end follows in Take.
  virtual void Close() = 0;
  // Moves what arrived into `inbox` (and whether the connection ended).
  virtual void Take(RoomInbox& inbox) = 0;
  virtual int PingMs() const = 0;
  // Ends at once and lets go of any thread; no callback runs after it.
  virtual void Stop() = 0;

 protected:
  static constexpr auto kPingEvery = std::chrono::milliseconds(500);
  static constexpr auto kConnectWithin = std::chrono::seconds(10);
  // The server answers pings twice a second, so only a dead link stays this quiet.
  static constexpr auto kSilentFor = std::chrono::seconds(15);
  // A ping stamped now.
  static std::string PingMessage();
  // The round trip in milliseconds when `message` is a well-formed pong, else -1.
  static int PongMs(const std::string& message);
};

class RoomSession : public Multiplayer {
 public:
  RoomSession() = default;
  ~RoomSession() override;
  RoomSession(const RoomSession&) = delete;
  RoomSession& operator=(const RoomSession&) = delete;

  void Connect(const std::string& address, const std::string& gameVersion, const std::string& playerName) override;
  void Disconnect() override;
  bool IsConnected() const override;
  bool InLobby() const override;
  bool InRoom() const override;
  void SetPlayerName(const std::string& name) override;
  std::vector<RoomInfo> RoomList() const override { return roomList_; }
  bool CreateRoom(const std::string& name, int maxPlayers) override;
  bool JoinRoom(const std::string& name) override;
  bool JoinRandomRoom() override;
  bool LeaveRoom() override;
  bool SetRoomOpen(bool open) override;
  RoomInfo CurrentRoom() const override;
  std::vector<RoomPlayer> Players() const override { return InRoom() ? players_ : std::vector<RoomPlayer>{}; }
  int LocalActor() const override { return InRoom() ? actor_ : 0; }
  int MasterActor() const override { return InRoom() ? master_ : 0; }
  bool IsMasterClient() const override { return InRoom() && actor_ == master_; }
  int PingMs() const override;
  void OnCall(const std::string& name, std::function<void(const RemoteCall&)> handler) override;
  bool Call(const std::string& name, CallTarget target, std::vector<CallArg> args = {}) override;
  int CreateObject(const std::string& templateName) override;
  void SetStreamWriter(int viewNumber, StreamWriter writer) override;
  void SetStreamReader(int viewNumber, StreamReader reader) override;
  void RemoveStream(int viewNumber) override;
  void SetSendRate(int perSecond) override;
  void SetEvents(MultiplayerEvents events) override { events_ = std::move(events); }
  void Poll() override;

 protected:
  // A fresh transport for each Connect.
  virtual std::shared_ptr<RoomTransport> MakeTransport() = 0;
  // A binding's destructor calls this while its MakeTransport still stands.
  void StopTransport();

 private:
  enum class Phase { offline, connecting, lobby, entering, room, leaving };
  void Handle(const std::string& message);
  void EnterRoom(const std::string& message);
  void ClearRoom();
  bool Send(std::string message);
  void SendTick();

  std::shared_ptr<RoomTransport> net_;
  Phase phase_ = Phase::offline;
  MultiplayerEvents events_;
  std::string playerName_;
  std::vector<RoomInfo> roomList_;
  RoomInfo room_;
  std::vector<RoomPlayer> players_;
  int actor_ = 0, master_ = 0, nextView_ = 1;
  size_t maxMessage_ = 65536;
  std::map<std::string, std::function<void(const RemoteCall&)>> handlers_;
  std::map<int, StreamWriter> writers_;
  std::map<int, StreamReader> readers_;
  std::chrono::steady_clock::duration sendPeriod_ = std::chrono::milliseconds(100);
  std::chrono::steady_clock::time_point nextTick_{};
};

}  // namespace platform
