/*
 * Checks each client message, applies it to the lobbies and rooms, and sends the result to the
 * players concerned. Handle parses and dispatches; joining and leaving go through Enter and Leave,
 * which change membership under the hub's lock and then the room's, in that order. Relay,
 * CreateObject and State take only the room's lock, so game traffic in one room does not hold up
 * the others. Changes that affect the lobby list only mark it dirty, and a delayed PushLists sends
 * it to the waiting players.
 */
#include "rooms/RoomHub.h"

#include <algorithm>
#include <cstring>

#include "platform/RoomWire.h"

namespace zem::server::rooms {

namespace wire = platform::roomwire;

namespace {
// WebSocket close codes.
constexpr uint16_t kPolicy = 1008, kProtocol = 1002;
// Counted for the whole room, not per player.
constexpr size_t kMaxObjects = 64;
constexpr size_t kListed = 100;  // platform::Multiplayer::kMaxListedRooms
// Lobby lists go out at most this often: a lobby of many players watching
// many rooms fill would otherwise get one list per change.
constexpr std::chrono::milliseconds kListEvery{250};

// The bytes are copied into a framed buffer of their own, so the writer can be dropped right
// after.
Message Share(wire::Writer&& w) { return Message::Of(w.out); }

// A relayed call or frame: the client's body behind a header that names the
// sender, written straight into the shared buffer.
Message Stamped(uint8_t type, int actor, std::string_view body) {
  // Two header bytes, then four for the actor. The fixed offsets below rely on wire::kHeader being
  // 2.
  Message m = Message::Make(wire::kHeader + 4 + body.size());
  char* p = m.Data();
  p[0] = char(wire::kVersion);
  p[1] = char(type);
  const uint32_t a = uint32_t(actor);
  // Lowest byte first: actor 258 is written as 2, 1, 0, 0.
  for (int i = 0; i < 4; ++i) p[2 + i] = char((a >> (8 * i)) & 0xFF);
  std::memcpy(p + 6, body.data(), body.size());
  return m;
}
}  // namespace

// The name is a copy taken on entering. A later setName changes only the peer, so this room goes
// on showing the old name to newcomers.
struct Member {
  int actor;
  std::string name;
  std::shared_ptr<Peer> peer;
};

// Kept so that players who join later learn of it from the joined message. It is dropped when its
// owner leaves.
struct NetObject {
  uint32_t view;
  int owner;
  std::string templateName;
};

// Members, master and `open` change only with both the hub's lock and the room's held, so holding
// either one is enough to read them. Objects are guarded by the room's lock alone. Members stay in
// order of arrival, which makes the front one the longest present.
struct Room {
  std::string name;
  uint64_t seq = 0;
  unsigned maxPlayers = 2;
  bool visible = true, open = true;
  int nextActor = 1;
  int master = 0;
  std::mutex lock;  // members and objects, while relaying
  std::vector<Member> members;
  std::vector<NetObject> objects;
  bool Joinable() const { return open && members.size() < maxPlayers; }
};

// Each case reads its fields and checks Done() before acting, so a bad message changes nothing. A
// `break` leads to the shared "malformed message" failure at the end; a `return` means the message
// was dealt with.
void RoomHub::Handle(const std::shared_ptr<Peer>& peer, std::string_view message) {
  wire::Reader r(message.data(), message.size());
  if (!r.ok()) return peer->Fail(kPolicy, "message shorter than its header");
  if (r.Version() != wire::kVersion) return peer->Fail(kProtocol, "unknown protocol version");
  const uint8_t type = r.TypeByte();
  if (!peer->greeted && type != wire::hello) return peer->Fail(kPolicy, "hello first");
  const std::string_view body = message.substr(wire::kHeader);
  switch (type) {
    case wire::hello: {
      const std::string_view version = r.Str(32), name = r.Str(wire::kMaxPlayerName);
      if (!r.Done()) break;
      if (peer->greeted) return peer->Fail(kPolicy, "hello twice");
      return Hello(peer, version, name);
    }
    case wire::setName: {
      const std::string_view name = r.Str(wire::kMaxPlayerName);
      if (!r.Done()) break;
      peer->name = std::string(name);
      return;
    }
    case wire::createRoom: {
      const std::string_view name = r.Str(wire::kMaxRoomName);
      const unsigned maxPlayers = r.U8();
      const uint8_t flags = r.U8();
      if (!r.Done()) break;
      return Create(peer, name, maxPlayers, flags);
    }
    case wire::joinRoom: {
      const std::string_view name = r.Str(wire::kMaxRoomName);
      if (!r.Done()) break;
      return Join(peer, name, false);
    }
    case wire::joinRandom:
      if (!r.Done()) break;
      return Join(peer, {}, true);
    case wire::leaveRoom:
      if (!r.Done()) break;
      return Leave(peer, 0, true);
    case wire::setRoomOpen: {
      const uint8_t open = r.U8();
      if (!r.Done() || open > 1) break;
      return SetOpen(peer, open == 1);
    }
    case wire::ping: {
      const uint64_t stamp = r.U64();
      if (!r.Done()) break;
      return peer->Send(Share(std::move(wire::Writer(wire::pong, 10).U64(stamp))));
    }
    case wire::call: {
      const uint8_t target = r.U8();
      const std::string_view name = r.Str(wire::kMaxCallName);
      const unsigned count = r.U8();
      if (target > 2 || name.empty() || count > wire::kMaxArgs) break;
      // The arguments are decoded only to prove that they are well formed; the loop stops at the
      // first bad one. What is relayed is the untouched body, target and call name included.
      for (unsigned i = 0; i < count && r.ok(); ++i) r.Arg(nullptr);
      if (!r.Done()) break;
      return Relay(peer, target, body);
    }
    case wire::createObject: {
      const uint32_t view = r.U32();
      const std::string_view name = r.Str(wire::kMaxCallName);
      if (!r.Done() || name.empty()) break;
      return CreateObject(peer, view, name, body);
    }
    case wire::state: {
      const uint32_t view = r.U32();
      r.Bytes();
      if (!r.Done()) break;
      return State(peer, view, body);
    }
    default:
      return peer->Fail(kPolicy, "unknown message type");
  }
  peer->Fail(kPolicy, "malformed message");
}

void RoomHub::Hello(const std::shared_ptr<Peer>& peer, std::string_view version, std::string_view name) {
  peer->greeted = true;
  peer->gameVersion = std::string(version);
  peer->name = std::string(name);
  std::lock_guard g(lock_);
  // Creates the lobby for the first player of a game version. Players of different versions never
  // meet, since names, lists and joins are looked up within one lobby.
  Lobby& lobby = lobbies_[peer->gameVersion];
  lobby.waiting.insert(peer);
  peer->Send(Share(std::move(wire::Writer(wire::welcome, 8).U32(uint32_t(limits_.maxMessageBytes)))));
  peer->Send(ListOf(lobby));
}

// A refusal answers one request and leaves the connection open, unlike Fail, which closes it.
void RoomHub::Refuse(Peer& peer, uint8_t request, uint8_t why, const char* text) {
  peer.Send(Share(std::move(wire::Writer(wire::refused).U8(request).U8(why).Str(text))));
}

void RoomHub::Create(const std::shared_ptr<Peer>& peer, std::string_view name, unsigned maxPlayers, uint8_t flags) {
  if (peer->room) return Refuse(*peer, wire::createRoom, wire::notInLobby, "already in a room");
  if (maxPlayers < 1 || maxPlayers > limits_.maxPlayers)
    return Refuse(*peer, wire::createRoom, wire::badRequest, "too many players for a room");
  std::lock_guard g(lock_);
  Lobby& lobby = lobbies_[peer->gameVersion];
  std::string roomName(name);
  if (roomName.empty()) {
    // Unnamed rooms get a name nobody typed; a taken one is skipped.
    do roomName = "Race-" + std::to_string(nextSeq_++);
    while (lobby.byName.count(roomName));
  } else if (lobby.byName.count(roomName)) {
    return Refuse(*peer, wire::createRoom, wire::nameTaken, "a room of that name exists");
  }
  auto room = std::make_shared<Room>();
  room->name = roomName;
  // Generated names and sequence numbers share one counter: on a fresh server the first unnamed
  // room is "Race-1" with sequence 2, the next "Race-3" with sequence 4.
  room->seq = nextSeq_++;
  room->maxPlayers = maxPlayers;
  room->visible = flags & wire::visibleFlag;
  room->open = flags & wire::openFlag;
  // The room is in both maps or in neither; Leave removes it from both when the last member goes.
  lobby.byName[roomName] = room;
  lobby.bySeq[room->seq] = room;
  Enter(lobby, room, peer, true);
}

void RoomHub::Join(const std::shared_ptr<Peer>& peer, std::string_view name, bool random) {
  const uint8_t request = random ? wire::joinRandom : wire::joinRoom;
  if (peer->room) return Refuse(*peer, request, wire::notInLobby, "already in a room");
  // One lock for every join of the server: two players racing for the last
  // place are decided one after the other, and the second is refused.
  std::lock_guard g(lock_);
  Lobby& lobby = lobbies_[peer->gameVersion];
  std::shared_ptr<Room> room;
  if (random) {
    // The map is in order of creation, so the oldest room with space fills first. Hidden rooms are
    // skipped here but can still be joined by name.
    for (auto& [seq, r] : lobby.bySeq)
      if (r->visible && r->Joinable()) {
        room = r;
        break;
      }
    if (!room) return Refuse(*peer, request, wire::noOpenRoom, "no open room with space");
  } else {
    auto it = lobby.byName.find(std::string(name));
    if (it == lobby.byName.end()) return Refuse(*peer, request, wire::noSuchRoom, "no room of that name");
    room = it->second;
    // Checked before the size, so a room both closed and full is reported as closed.
    if (!room->open) return Refuse(*peer, request, wire::roomClosed, "the race in that room has started");
    if (room->members.size() >= room->maxPlayers) return Refuse(*peer, request, wire::roomFull, "the room is full");
  }
  Enter(lobby, room, peer, false);
}

void RoomHub::Enter(Lobby& lobby, const std::shared_ptr<Room>& room, const std::shared_ptr<Peer>& peer, bool created) {
  lobby.waiting.erase(peer);
  std::lock_guard rg(room->lock);
  // Numbers are never reused within a room: if actor 2 leaves, the next to enter is 3, so late
  // messages about 2 can't be taken for the newcomer's.
  const int actor = room->nextActor++;
  peer->room = room;
  peer->actor = actor;
  if (created) room->master = actor;
  // Sent before the newcomer is added, so it gets no notice of its own arrival.
  for (const Member& m : room->members)
    m.peer->Send(Share(std::move(wire::Writer(wire::playerJoined).U32(uint32_t(actor)).Str(peer->name))));
  room->members.push_back({actor, peer->name, peer});
  // The newcomer's full picture of the room, itself included. It is built and queued under the
  // room's lock, so no relayed event can fall between this snapshot and the messages that follow
  // it.
  wire::Writer w(wire::joined, 128);
  w.U8(created).Str(room->name).U8(uint8_t(room->maxPlayers)).U8(room->open);
  w.U32(uint32_t(actor)).U32(uint32_t(room->master)).U8(uint8_t(room->members.size()));
  for (const Member& m : room->members) w.U32(uint32_t(m.actor)).Str(m.name);
  w.U16(uint16_t(room->objects.size()));
  for (const NetObject& o : room->objects) w.U32(o.view).U32(uint32_t(o.owner)).Str(o.templateName);
  peer->Send(Share(std::move(w)));
  // The front member is someone else here, because a room that empties is removed under the hub's
  // lock and so can't be joined.
  if (!created) peer->MoveNear(*room->members.front().peer);
  MarkDirty(lobby, *peer);
}

void RoomHub::Leave(const std::shared_ptr<Peer>& peer, uint8_t reason, bool backToLobby) {
  std::lock_guard g(lock_);
  Lobby& lobby = lobbies_[peer->gameVersion];
  // The move clears the peer's room, so a second call finds nothing to leave. The local pointer
  // keeps the room alive until its lock is released, even once both maps have dropped it.
  if (std::shared_ptr<Room> room = std::move(peer->room)) {
    const int actor = peer->actor;
    peer->actor = 0;
    bool empty = false;
    {
      std::lock_guard rg(room->lock);
      auto& ms = room->members;
      ms.erase(std::remove_if(ms.begin(), ms.end(), [&](const Member& m) { return m.actor == actor; }), ms.end());
      auto& os = room->objects;
      os.erase(std::remove_if(os.begin(), os.end(), [&](const NetObject& o) { return o.owner == actor; }), os.end());
      empty = ms.empty();
      // The longest-present player takes over from a master who left.
      if (!empty && room->master == actor) room->master = ms.front().actor;
      // Sent after the handover, so it carries the current master: if 1, 2 and 3 are present and
      // master 1 leaves, the others hear that 1 left and 2 is master. The leaver's objects get no
      // message of their own.
      for (const Member& m : ms)
        m.peer->Send(Share(
            std::move(wire::Writer(wire::playerLeft, 11).U32(uint32_t(actor)).U32(uint32_t(room->master)).U8(reason))));
    }
    if (empty) {
      lobby.byName.erase(room->name);
      lobby.bySeq.erase(room->seq);
    }
    MarkDirty(lobby, *peer);
  }
  // Also reached by a player who was in no room: asking to leave still brings the confirmation and
  // a fresh list.
  if (backToLobby) {
    lobby.waiting.insert(peer);
    peer->Send(Share(wire::Writer(wire::left)));
    peer->Send(ListOf(lobby));
  } else {
    lobby.waiting.erase(peer);
    // `lobby` refers into the map and is invalid after this, so nothing may use it below.
    if (lobby.byName.empty() && lobby.waiting.empty()) lobbies_.erase(peer->gameVersion);
  }
}

// A connection that never said hello is in no lobby. Reason 1 tells the others that the connection
// ended; a requested leave sends 0.
void RoomHub::Gone(const std::shared_ptr<Peer>& peer) {
  if (!peer->greeted) return;
  Leave(peer, 1, false);
}

void RoomHub::SetOpen(const std::shared_ptr<Peer>& peer, bool open) {
  if (!peer->room) return;
  std::lock_guard g(lock_);
  Room& room = *peer->room;
  std::lock_guard rg(room.lock);
  // Only the master may open or close the room. Requests from others, or that change nothing, are
  // ignored without an answer.
  if (room.master != peer->actor || room.open == open) return;
  room.open = open;
  for (const Member& m : room.members) m.peer->Send(Share(std::move(wire::Writer(wire::roomOpen, 3).U8(open))));
  MarkDirty(lobbies_[peer->gameVersion], *peer);
}

void RoomHub::Relay(const std::shared_ptr<Peer>& peer, uint8_t target, std::string_view body) {
  // Outside a room the call may have crossed a LeaveRoom: dropped.
  if (!peer->room) return;
  Room& room = *peer->room;
  // The sender is the connection's own actor, never a field the client wrote.
  const Message out = Stamped(wire::callFrom, peer->actor, body);
  std::lock_guard rg(room.lock);
  for (const Member& m : room.members) {
    const bool self = m.actor == peer->actor;
    // Target 0 is everyone but the sender, 1 the master, 2 everyone. A master who calls target 1
    // gets its own call back. The receivers share one buffer.
    if ((target == 0 && !self) || (target == 1 && m.actor == room.master) || target == 2) m.peer->Send(out);
  }
}

void RoomHub::CreateObject(const std::shared_ptr<Peer>& peer, uint32_t view, std::string_view name,
                           std::string_view body) {
  if (!peer->room) return;
  // A view number belonging to another actor closes the connection, whereas State below just drops
  // such a frame.
  if (!wire::OwnsView(peer->actor, view)) return peer->Fail(kPolicy, "view number of another player");
  Room& room = *peer->room;
  std::lock_guard rg(room.lock);
  for (const NetObject& o : room.objects)
    if (o.view == view) return peer->Fail(kPolicy, "view number in use");
  if (room.objects.size() >= kMaxObjects) return peer->Fail(kPolicy, "too many objects in the room");
  room.objects.push_back({view, peer->actor, std::string(name)});
  wire::Writer w(wire::objectCreated, body.size() + 8);
  // The same field order as the object entries in the joined message. The creator gets no copy.
  w.U32(view).U32(uint32_t(peer->actor)).Str(name);
  const Message out = Share(std::move(w));
  for (const Member& m : room.members)
    if (m.actor != peer->actor) m.peer->Send(out);
}

// Frames go out through SendState, where a newer one may replace one still waiting, so a slow
// receiver can miss some. Whether an object with this view was created is not checked.
void RoomHub::State(const std::shared_ptr<Peer>& peer, uint32_t view, std::string_view body) {
  if (!peer->room || !wire::OwnsView(peer->actor, view)) return;
  Room& room = *peer->room;
  const Message out = Stamped(wire::stateFrom, peer->actor, body);
  std::lock_guard rg(room.lock);
  for (const Member& m : room.members)
    if (m.actor != peer->actor) m.peer->SendState(view, out);
}

// Needs the hub's lock, which keeps the raw room pointers valid and the member counts steady. Full
// rooms are listed as long as they are open and visible. The limit counts rooms shown, not rooms
// looked at.
Message RoomHub::ListOf(const Lobby& lobby) const {
  std::vector<const Room*> shown;
  for (const auto& [seq, room] : lobby.bySeq) {
    if (shown.size() == kListed) break;
    if (room->visible && room->open) shown.push_back(room.get());
  }
  wire::Writer w(wire::roomList, 3 + shown.size() * 24);
  w.U16(uint16_t(shown.size()));
  for (const Room* room : shown)
    w.Str(room->name).U8(uint8_t(room->members.size())).U8(uint8_t(room->maxPlayers)).U8(room->open);
  return Share(std::move(w));
}

// Call with the hub's lock held. One timer serves every lobby: changes at 0, 100 and 200 ms go out
// as one list at about 250 ms.
void RoomHub::MarkDirty(Lobby& lobby, Peer& peer) {
  lobby.dirty = true;
  if (pushScheduled_) return;
  pushScheduled_ = true;
  peer.After(kListEvery, [this] { PushLists(); });
}

void RoomHub::PushLists() {
  std::lock_guard g(lock_);
  // Cleared under the lock, so a change made after this run schedules a new one.
  pushScheduled_ = false;
  for (auto& [version, lobby] : lobbies_) {
    if (!lobby.dirty) continue;
    // Cleared even when nobody is waiting, because a player who enters the lobby later is sent a
    // fresh list then.
    lobby.dirty = false;
    if (lobby.waiting.empty()) continue;
    const Message list = ListOf(lobby);
    for (const auto& p : lobby.waiting) p->Send(list);
  }
}

}  // namespace zem::server::rooms
