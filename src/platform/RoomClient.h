#pragma once
// The native binding of the multiplayer service: a WebSocket connection to
// the game's server (docs/rooms-protocol.md) on a network thread of its own.
// That thread only moves bytes; every message is read, and every event and
// callback run, on the main thread in Poll(), so the room state the game
// asks about always matches the events it has seen.
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Multiplayer.h"

namespace platform {

class RoomClient : public Multiplayer {
 public:
  RoomClient();
  ~RoomClient() override;
  RoomClient(const RoomClient&) = delete;
  RoomClient& operator=(const RoomClient&) = delete;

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

  // Splits "ws://host:port/path" (port 80 and path "/" when left out);
  // false for anything else (the native binding speaks plain ws only).
  static bool SplitAddress(const std::string& address, std::string& host, std::string& port, std::string& path);

 private:
  enum class Phase { offline, connecting, lobby, entering, room, leaving };
  struct Net;
  void Handle(const std::string& message);
  void EnterRoom(const std::string& message);
  void ClearRoom();
  bool Send(std::string message);
  void SendTick();

  std::shared_ptr<Net> net_;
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
