#pragma once
// What the game asks of a room-based multiplayer service: a lobby of rooms of
// a few players, one of them the room's master; remote calls by name; objects
// created on every device from a template name; and a state stream per
// object, written by its owner at each send tick and read by the others.
//
// Sections: values (RoomInfo, RoomPlayer, CallArg, RemoteCall), events
// (MultiplayerEvents), the service (Multiplayer).
//
// Threads: a binding may talk to the network on threads of its own, but
// every event, call handler and stream callback runs on the main thread,
// inside Poll(), which the game calls once a frame in its input phase. No
// callback ever runs inside the request that caused it: CreateRoom's answer
// comes in a later Poll().
//
// The native binding is RoomClient (RoomClient.h, WebSocket to the game's
// server at /rooms, docs/rooms-protocol.md); a browser binding speaks the
// same protocol. A binding does not reconnect by itself: a lost connection
// gives one `disconnected` event and the game decides what follows.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// One room as the lobby lists it.
struct RoomInfo {
  std::string name;
  int playerCount = 0;
  int maxPlayers = 0;
  bool open = true;  // closed rooms take no new players (a race has started)
};

// A member of the room. `actor` numbers are given by the service, unique
// within a room and never reused in it.
struct RoomPlayer {
  int actor = 0;
  std::string name;
};

// Who a remote call goes to. `others` is every member but the sender (in a
// room of two: the other device); `all` includes the sender, whose copy comes
// back through the service so every device sees the calls in one order.
enum class CallTarget : uint8_t { others = 0, master = 1, all = 2 };

// One typed argument of a remote call: text, whole number, float or bytes.
class CallArg {
 public:
  enum class Type : uint8_t { text = 1, integer = 2, real = 3, bytes = 4 };

  static CallArg Text(std::string value);
  static CallArg Int(int64_t value);
  static CallArg Float(double value);
  static CallArg Bytes(std::vector<uint8_t> value);

  Type type() const { return type_; }
  // The value; asking for another type than the argument's throws
  // std::invalid_argument, so a call with unexpected arguments is caught at
  // its handler instead of reading garbage.
  const std::string& AsText() const;
  int64_t AsInt() const;
  double AsFloat() const;
  const std::vector<uint8_t>& AsBytes() const;

  bool operator==(const CallArg& other) const;

 private:
  Type type_ = Type::integer;
  std::string text_;
  int64_t integer_ = 0;
  double real_ = 0;
  std::vector<uint8_t> bytes_;
};

// A remote call as it arrives. `sender` is stamped by the service with the
// actor of the connection that sent it; a device cannot speak for another.
struct RemoteCall {
  std::string name;
  int sender = 0;
  std::string senderName;
  std::vector<CallArg> args;
};

// The events the game handles. An empty one is skipped. All run in Poll().
struct MultiplayerEvents {
  std::function<void()> connectedToLobby;                        // Connect worked; the room list follows
  std::function<void()> roomListUpdated;                         // RoomList() changed
  std::function<void()> createdRoom;                             // this device made a room and is its master
  std::function<void()> joinedRoom;                              // in a room (also after createdRoom)
  std::function<void()> leftRoom;                                // out of the room, back in the lobby
  std::function<void(const std::string& why)> createRoomFailed;  // e.g. the name is taken
  std::function<void(const std::string& why)> joinRoomFailed;    // full, closed, no such room
  std::function<void()> randomJoinFailed;                        // no open room with space
  std::function<void(const RoomPlayer& player)> otherPlayerJoined;
  // The other player left or lost its connection; when it was the master,
  // MasterActor() already names the new master.
  std::function<void(const RoomPlayer& player)> otherPlayerDisconnected;
  std::function<void(int masterActor)> masterChanged;
  // An object another device created (the creator makes its own copy at once).
  std::function<void(int viewNumber, const std::string& templateName, int owner)> objectCreated;
  // The connection ended: the service closed it, the network broke or a
  // request never came back. `why` is for the log. Delivered once.
  std::function<void(const std::string& why)> disconnected;
};

// A state stream's two sides. The writer runs at each send tick for an
// object this device owns and fills `frame` (already cleared), returning
// false to send nothing this tick. The reader gets the newest frame of an
// object another device owns; older frames that a slow link could not carry
// in time are dropped, never queued (a live view wants the latest picture).
using StreamWriter = std::function<bool(std::vector<uint8_t>& frame)>;
using StreamReader = std::function<void(const std::vector<uint8_t>& frame, int sender)>;

class Multiplayer {
 public:
  virtual ~Multiplayer() = default;

  // Connects to the service (`address` is a setting, e.g.
  // "ws://127.0.0.1:8080/rooms"). Only players of the same `gameVersion`
  // ("v1.0") meet. `connectedToLobby` or `disconnected` follows.
  virtual void Connect(const std::string& address, const std::string& gameVersion, const std::string& playerName) = 0;
  // Leaves any room and closes the connection; `disconnected` follows.
  virtual void Disconnect() = 0;
  virtual bool IsConnected() const = 0;
  // Connected and not in a room (nor on the way into one).
  virtual bool InLobby() const = 0;
  virtual bool InRoom() const = 0;
  // The name the next room sees this device by.
  virtual void SetPlayerName(const std::string& name) = 0;

  // The lobby's rooms, as last heard (at most kMaxListedRooms).
  static constexpr int kMaxListedRooms = 100;
  virtual std::vector<RoomInfo> RoomList() const = 0;

  // Room requests. Each returns false, sending nothing, when it cannot be
  // asked now (not in the lobby; for LeaveRoom, not in a room); otherwise the
  // answer is an event. An empty name makes an unnamed room (the service
  // names it). A new room is visible and open with this device as master.
  virtual bool CreateRoom(const std::string& name, int maxPlayers) = 0;
  virtual bool JoinRoom(const std::string& name) = 0;
  virtual bool JoinRandomRoom() = 0;
  virtual bool LeaveRoom() = 0;
  // Closes the room to new players (or opens it again); master only.
  virtual bool SetRoomOpen(bool open) = 0;

  // The current room (empty name and 0 players when in none).
  virtual RoomInfo CurrentRoom() const = 0;
  virtual std::vector<RoomPlayer> Players() const = 0;  // in joining order
  virtual int LocalActor() const = 0;                   // 0 outside a room
  virtual int MasterActor() const = 0;                  // 0 outside a room
  virtual bool IsMasterClient() const = 0;
  // Round trip to the service in milliseconds, measured a few times a
  // second while connected (0 until the first answer).
  virtual int PingMs() const = 0;

  // Remote calls. The handler of a name runs for every call of that name,
  // in the order the service relayed them. A call whose name has no handler
  // is dropped with a log line (another build may know calls this one does
  // not). Calls outside a room are not sent (false).
  virtual void OnCall(const std::string& name, std::function<void(const RemoteCall&)> handler) = 0;
  virtual bool Call(const std::string& name, CallTarget target, std::vector<CallArg> args = {}) = 0;

  // Networked objects. CreateObject tells every other device to make an
  // object from `templateName`, owned by this device, and returns its view
  // number (unique in the room), or 0 outside a room. The room keeps its
  // objects for players who join later; a player's objects go with it.
  virtual int CreateObject(const std::string& templateName) = 0;

  // State streams, by view number. Sends run at the send rate (per second).
  virtual void SetStreamWriter(int viewNumber, StreamWriter writer) = 0;
  virtual void SetStreamReader(int viewNumber, StreamReader reader) = 0;
  virtual void RemoveStream(int viewNumber) = 0;
  virtual void SetSendRate(int perSecond) = 0;

  virtual void SetEvents(MultiplayerEvents events) = 0;
  // Delivers what arrived since the last Poll and runs a due send tick.
  // Called once a frame, in the input phase, on the main thread.
  virtual void Poll() = 0;

  // The service of the process, or null when there is none.
  static Multiplayer* Current();
  static void SetCurrent(Multiplayer* service);
};

}  // namespace platform
