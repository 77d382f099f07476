#pragma once
// The race rooms' rules, apart from the sockets: lobbies by game version,
// rooms with unique names and a cap, a master, relayed calls, objects and
// state frames. Connections live on several event loops; the hub's lock
// guards the lobbies and room membership, each room's lock its member list
// while a message is relayed. Messages to one connection are queued while
// the room's lock is held, so every member sees a room's events in one order.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "rooms/Message.h"

namespace zem::server::rooms {

struct Room;

// One connection, as the hub sees it. Send and SendState may be called from
// any thread and never call back into the hub; on the connection's own loop
// they only queue, and what is queued goes out in one write when the loop's
// current handler is done.
class Peer {
 public:
  virtual ~Peer() = default;
  // In order, bounded: a receiver that lets too much pile up is closed.
  virtual void Send(Message message) = 0;
  // The newest frame of `view` replaces one still waiting to go out.
  virtual void SendState(uint32_t view, Message message) = 0;
  // Closes this connection only, with a WebSocket close code and reason.
  virtual void Fail(uint16_t code, std::string reason) = 0;
  // Runs `work` on this connection's loop after `delay`.
  virtual void After(std::chrono::milliseconds delay, std::function<void()> work) = 0;
  // On its own loop, after joining `other`'s room: move this connection to
  // the loop `other` lives on, so relaying between them is a direct call.
  virtual void MoveNear(Peer& other) { (void)other; }

  // The hub's, touched on the connection's own loop only (membership also
  // under the hub's lock).
  bool greeted = false;
  std::string gameVersion, name;
  std::shared_ptr<Room> room;
  int actor = 0;
};

struct RoomsLimits {
  unsigned maxPlayers = 2;
  size_t maxMessageBytes = 65536;
};

class RoomHub {
 public:
  explicit RoomHub(RoomsLimits limits) : limits_(limits) {}
  // One whole binary message from `peer`, on its loop.
  void Handle(const std::shared_ptr<Peer>& peer, std::string_view message);
  // The connection ended (closed, broken or timed out), on its loop.
  void Gone(const std::shared_ptr<Peer>& peer);

 private:
  struct Lobby {
    std::map<std::string, std::shared_ptr<Room>> byName;
    std::map<uint64_t, std::shared_ptr<Room>> bySeq;    // oldest first, for random joins and the list
    std::unordered_set<std::shared_ptr<Peer>> waiting;  // connected, in no room
    bool dirty = false;
  };

  void Hello(const std::shared_ptr<Peer>& peer, std::string_view version, std::string_view name);
  void Create(const std::shared_ptr<Peer>& peer, std::string_view name, unsigned maxPlayers, uint8_t flags);
  void Join(const std::shared_ptr<Peer>& peer, std::string_view name, bool random);
  void Leave(const std::shared_ptr<Peer>& peer, uint8_t reason, bool backToLobby);
  void SetOpen(const std::shared_ptr<Peer>& peer, bool open);
  void Relay(const std::shared_ptr<Peer>& peer, uint8_t target, std::string_view body);
  void CreateObject(const std::shared_ptr<Peer>& peer, uint32_t view, std::string_view name, std::string_view body);
  void State(const std::shared_ptr<Peer>& peer, uint32_t view, std::string_view body);
  // Under lock_: adds the peer to the room and tells everybody.
  void Enter(Lobby& lobby, const std::shared_ptr<Room>& room, const std::shared_ptr<Peer>& peer, bool created);
  void Refuse(Peer& peer, uint8_t request, uint8_t why, const char* text);
  Message ListOf(const Lobby& lobby) const;
  void MarkDirty(Lobby& lobby, Peer& peer);
  void PushLists();

  RoomsLimits limits_;
  std::mutex lock_;
  std::map<std::string, Lobby> lobbies_;  // by game version
  uint64_t nextSeq_ = 1;
  bool pushScheduled_ = false;
};

}  // namespace zem::server::rooms
