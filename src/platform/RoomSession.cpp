/*
 * Keeps the client side of a multiplayer session as a phase that moves from offline through
 * connecting to lobby, then entering, room, leaving and back to lobby. Requests check the phase,
 * move it on where an answer is awaited, and hand an encoded message to the transport in net_.
 * Answers come back through Poll(), which drains a RoomInbox, passes messages to Handle() and
 * state frames to the stream readers, then lets SendTick() send this device's own frames.
 * Callbacks run inside Poll() and may leave the room or reconnect, so phase and transport are
 * checked again between them.
 */
#include "platform/RoomSession.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "platform/RoomWire.h"

namespace platform {

namespace {
namespace wire = roomwire;
using Clock = std::chrono::steady_clock;

// Reads the steady clock, so a change of the system time cannot bend a ping. Its zero point is
// arbitrary: only differences between two readings mean anything.
uint64_t Micros() {
  return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count());
}
}  // namespace

// State frames are kept apart from other messages, and only the latest per view survives: if
// frames A and B for one view arrive between two polls, the reader sees B alone. Other messages
// are all kept in arrival order, since each one may change the session.
void RoomInbox::Add(std::string message) {
  wire::Reader r(message.data(), message.size());
  if (r.ok() && r.TypeByte() == wire::stateFrom) {
    const int sender = int(r.U32());
    const uint32_t view = r.U32();
    const std::string_view frame = r.Bytes();
    if (!r.Done()) return;
    for (auto& [v, s] : states)
      if (v == view) {
        s = {sender, std::string(frame)};
        return;
      }
    states.push_back({view, {sender, std::string(frame)}});
    return;
  }
  messages.push_back(std::move(message));
}

std::string RoomTransport::PingMessage() { return std::move(wire::Writer(wire::ping, 10).U64(Micros()).out); }

// The ping carries its own send time, and the pong is expected to bring it back, so no table of
// pending pings is needed. Returns -1 for anything that is not a usable pong.
int RoomTransport::PongMs(const std::string& message) {
  wire::Reader r(message.data(), message.size());
  if (!r.ok() || r.TypeByte() != wire::pong) return -1;
  const uint64_t sent = r.U64();
  const uint64_t now = Micros();
  // A send time ahead of now would wrap the unsigned subtraction below into a huge value.
  if (!r.Done() || sent > now) return -1;
  // Rounds to the nearest millisecond: 1499 microseconds give 1, 1500 give 2.
  return int((now - sent + 500) / 1000);
}

RoomSession::~RoomSession() { StopTransport(); }

void RoomSession::StopTransport() {
  if (net_) net_->Stop();
  net_.reset();
}

// The session stays in connecting until Handle() reads the welcome; hello is queued right behind
// Open() without waiting for a result.
void RoomSession::Connect(const std::string& address, const std::string& gameVersion, const std::string& playerName) {
  if (phase_ != Phase::offline) {
    engine::Log("rooms: already connected; Connect ignored");
    return;
  }
  // Poll() leaves an ended transport in net_, so one may still be here. It has then been stopped
  // once already, so Stop() must bear a second call.
  if (net_) net_->Stop();
  net_ = MakeTransport();
  phase_ = Phase::connecting;
  playerName_ = playerName;
  net_->Open(address);
  Send(std::move(
      wire::Writer(wire::hello).Str(gameVersion.substr(0, 32)).Str(playerName.substr(0, wire::kMaxPlayerName)).out));
}

// Only asks the transport to close. The phase, the room and the disconnected event change later,
// when Poll() finds the inbox marked as ended.
void RoomSession::Disconnect() {
  if (!net_ || phase_ == Phase::offline) return;
  net_->Close();
}

bool RoomSession::IsConnected() const { return phase_ != Phase::offline && phase_ != Phase::connecting; }
bool RoomSession::InLobby() const { return phase_ == Phase::lobby; }
bool RoomSession::InRoom() const { return phase_ == Phase::room; }
int RoomSession::PingMs() const { return net_ && IsConnected() ? net_->PingMs() : 0; }

void RoomSession::SetPlayerName(const std::string& name) {
  playerName_ = name.substr(0, wire::kMaxPlayerName);
  if (IsConnected()) Send(std::move(wire::Writer(wire::setName).Str(playerName_).out));
}

// True means the message was handed to the transport, not that it arrived. The limit is replaced
// by the one the service names in its welcome.
bool RoomSession::Send(std::string message) {
  if (!net_ || message.size() > maxMessage_) return false;
  net_->Send(std::move(message));
  return true;
}

bool RoomSession::CreateRoom(const std::string& name, int maxPlayers) {
  // The player count travels as one byte, hence 255. An empty room name passes here, while
  // JoinRoom() refuses it.
  if (phase_ != Phase::lobby || name.size() > wire::kMaxRoomName || maxPlayers < 1 || maxPlayers > 255) return false;
  // Leaving the lobby phase at once blocks a second request until a joined or refused message
  // answers this one.
  phase_ = Phase::entering;
  return Send(std::move(
      wire::Writer(wire::createRoom).Str(name).U8(uint8_t(maxPlayers)).U8(wire::visibleFlag | wire::openFlag).out));
}

bool RoomSession::JoinRoom(const std::string& name) {
  if (phase_ != Phase::lobby || name.empty() || name.size() > wire::kMaxRoomName) return false;
  phase_ = Phase::entering;
  return Send(std::move(wire::Writer(wire::joinRoom).Str(name).out));
}

bool RoomSession::JoinRandomRoom() {
  if (phase_ != Phase::lobby) return false;
  phase_ = Phase::entering;
  return Send(wire::Writer(wire::joinRandom).out);
}

bool RoomSession::LeaveRoom() {
  if (phase_ != Phase::room) return false;
  // From here the room's traffic is no longer this device's business.
  phase_ = Phase::leaving;
  return Send(wire::Writer(wire::leaveRoom).out);
}

bool RoomSession::SetRoomOpen(bool open) {
  if (!IsMasterClient()) return false;
  return Send(std::move(wire::Writer(wire::setRoomOpen).U8(open).out));
}

RoomInfo RoomSession::CurrentRoom() const {
  if (!InRoom()) return {"", 0, 0, false};
  RoomInfo r = room_;
  // Joins and departures update players_ and not room_, so the count is taken from the list.
  r.playerCount = int(players_.size());
  return r;
}

void RoomSession::OnCall(const std::string& name, std::function<void(const RemoteCall&)> handler) {
  if (handler)
    handlers_[name] = std::move(handler);
  else
    handlers_.erase(name);
}

bool RoomSession::Call(const std::string& name, CallTarget target, std::vector<CallArg> args) {
  if (!InRoom() || name.empty() || name.size() > wire::kMaxCallName || args.size() > wire::kMaxArgs) return false;
  wire::Writer w(wire::call, 64);
  w.U8(uint8_t(target)).Str(name).U8(uint8_t(args.size()));
  for (const CallArg& a : args) {
    // One oversized text refuses the whole call; nothing has been sent yet, as the message is
    // still local.
    if (a.type() == CallArg::Type::text && a.AsText().size() > 0xFFFF) return false;
    w.Arg(a);
  }
  return Send(std::move(w.out));
}

int RoomSession::CreateObject(const std::string& templateName) {
  if (!InRoom() || templateName.empty() || templateName.size() > wire::kMaxCallName || nextView_ >= wire::kViewBlock)
    return 0;
  // Each actor numbers views inside its own block, so devices can pick numbers without asking the
  // service. If the block were 1000, actor 3 would hand out 3001, 3002 and so on. Numbers are not
  // reused within a stay, and 0 is the failure result.
  const int view = actor_ * wire::kViewBlock + nextView_++;
  Send(std::move(wire::Writer(wire::createObject).U32(uint32_t(view)).Str(templateName).out));
  return view;
}

void RoomSession::SetStreamWriter(int viewNumber, StreamWriter writer) { writers_[viewNumber] = std::move(writer); }
void RoomSession::SetStreamReader(int viewNumber, StreamReader reader) { readers_[viewNumber] = std::move(reader); }
void RoomSession::RemoveStream(int viewNumber) {
  writers_.erase(viewNumber);
  readers_.erase(viewNumber);
}
void RoomSession::SetSendRate(int perSecond) {
  // The clamp also keeps zero out of the division: 0 per second becomes one tick a second, 30
  // gives 33333 microseconds, 500 is held to 10000.
  sendPeriod_ = std::chrono::microseconds(1'000'000 / std::clamp(perSecond, 1, 100));
}

void RoomSession::SendTick() {
  if (!InRoom() || writers_.empty()) return;
  const auto now = Clock::now();
  if (now < nextTick_) return;
  // Late frames are not made up for: one tick, then the next on the grid.
  nextTick_ = std::max(nextTick_ + sendPeriod_, now);
  std::vector<uint8_t> frame;
  // A writer must not remove its own stream from inside this call, because the loop still stands
  // on that map entry.
  for (auto& [view, writer] : writers_) {
    // Writers outlive a room, as ClearRoom() does not touch them, so views outside this actor's
    // ownership are passed over.
    if (!wire::OwnsView(actor_, uint32_t(view))) continue;
    frame.clear();
    // False from a writer means it has nothing to send this tick.
    if (!writer(frame)) continue;
    wire::Writer w(wire::state, frame.size() + 12);
    w.U32(uint32_t(view)).Bytes(frame.data(), frame.size());
    // SendState() bypasses Send(), so the size limit is checked here; an oversized frame skips its
    // own view and the others still go out.
    if (w.out.size() > maxMessage_) {
      engine::Log("rooms: a state frame of " + std::to_string(frame.size()) + " bytes is over the limit; not sent");
      continue;
    }
    net_->SendState(uint32_t(view), std::move(w.out));
  }
}

void RoomSession::ClearRoom() {
  room_ = {};
  players_.clear();
  actor_ = master_ = 0;
  nextView_ = 1;
}

// Parses everything into locals and applies it only after Done() accepts the message, so a
// malformed entry leaves the session as it was.
void RoomSession::EnterRoom(const std::string& message) {
  wire::Reader r(message.data(), message.size());
  const bool created = r.U8() == 1;
  RoomInfo room;
  room.name = std::string(r.Str(0xFFFF));
  room.maxPlayers = r.U8();
  room.open = r.U8() == 1;
  const int actor = int(r.U32()), master = int(r.U32());
  std::vector<RoomPlayer> players(r.U8());
  for (RoomPlayer& p : players) {
    p.actor = int(r.U32());
    p.name = std::string(r.Str(0xFFFF));
  }
  struct Obj {
    int view, owner;
    std::string templateName;
  };
  std::vector<Obj> objects(r.U16());
  for (Obj& o : objects) {
    o.view = int(r.U32());
    o.owner = int(r.U32());
    o.templateName = std::string(r.Str(0xFFFF));
  }
  if (!r.Done()) return engine::Log("rooms: a malformed room entry from the service; ignored");
  if (phase_ != Phase::entering) {
    // The game no longer waits for this room (it disconnected or left).
    Send(wire::Writer(wire::leaveRoom).out);
    // This phase lets the service's left message through in Handle(), which brings the session
    // back to the lobby.
    phase_ = Phase::leaving;
    return;
  }
  phase_ = Phase::room;
  room_ = room;
  players_ = std::move(players);
  actor_ = actor;
  master_ = master;
  nextView_ = 1;
  nextTick_ = Clock::now();
  // The room state is complete before the first event, so handlers can query it. Creation is
  // reported before joining, and objects already in the room come last, stopping if a handler
  // leaves.
  if (created && events_.createdRoom) events_.createdRoom();
  if (events_.joinedRoom) events_.joinedRoom();
  for (const Obj& o : objects)
    if (InRoom() && events_.objectCreated) events_.objectCreated(o.view, o.templateName, o.owner);
}

// Cases read their fields first, then check Done() and, where it matters, the phase, so an answer
// that no longer fits the session is dropped without an event.
void RoomSession::Handle(const std::string& message) {
  wire::Reader r(message.data(), message.size());
  switch (r.TypeByte()) {
    case wire::welcome: {
      const uint32_t most = r.U32();
      if (!r.Done() || phase_ != Phase::connecting) return;
      maxMessage_ = most;
      phase_ = Phase::lobby;
      if (events_.connectedToLobby) events_.connectedToLobby();
      return;
    }
    case wire::roomList: {
      std::vector<RoomInfo> list(r.U16());
      for (RoomInfo& room : list) {
        room.name = std::string(r.Str(0xFFFF));
        room.playerCount = r.U8();
        room.maxPlayers = r.U8();
        room.open = r.U8() == 1;
      }
      if (!r.Done()) return engine::Log("rooms: a malformed room list from the service; ignored");
      roomList_ = std::move(list);
      if (events_.roomListUpdated) events_.roomListUpdated();
      return;
    }
    case wire::joined:
      return EnterRoom(message);
    case wire::refused: {
      const uint8_t request = r.U8();
      r.U8();
      const std::string why(r.Str(0xFFFF));
      if (!r.Done() || phase_ != Phase::entering) return;
      // Back in the lobby before the event, so the handler can at once try something else, such as
      // creating a room after a random join failed.
      phase_ = Phase::lobby;
      if (request == wire::createRoom && events_.createRoomFailed) events_.createRoomFailed(why);
      if (request == wire::joinRoom && events_.joinRoomFailed) events_.joinRoomFailed(why);
      if (request == wire::joinRandom && events_.randomJoinFailed) events_.randomJoinFailed();
      return;
    }
    case wire::left:
      if (phase_ != Phase::leaving) return;
      ClearRoom();
      phase_ = Phase::lobby;
      if (events_.leftRoom) events_.leftRoom();
      return;
    case wire::playerJoined: {
      RoomPlayer p;
      p.actor = int(r.U32());
      p.name = std::string(r.Str(0xFFFF));
      if (!r.Done() || !InRoom()) return;
      players_.push_back(p);
      if (events_.otherPlayerJoined) events_.otherPlayerJoined(p);
      return;
    }
    case wire::playerLeft: {
      const int actor = int(r.U32()), master = int(r.U32());
      r.U8();
      if (!r.Done() || !InRoom()) return;
      // Stands in with an empty name if the actor is not in the list.
      RoomPlayer gone{actor, ""};
      for (auto it = players_.begin(); it != players_.end(); ++it)
        if (it->actor == actor) {
          gone = *it;
          players_.erase(it);
          break;
        }
      // Compared before master_ is overwritten, while the event waits until after the departure is
      // reported. InRoom() is asked again because that first handler may leave the room.
      const bool newMaster = master != master_;
      master_ = master;
      if (events_.otherPlayerDisconnected) events_.otherPlayerDisconnected(gone);
      if (newMaster && InRoom() && events_.masterChanged) events_.masterChanged(master);
      return;
    }
    case wire::roomOpen: {
      const uint8_t open = r.U8();
      if (r.Done() && InRoom()) room_.open = open == 1;
      return;
    }
    case wire::callFrom: {
      RemoteCall call;
      call.sender = int(r.U32());
      r.U8();  // the target: this device is one of them
      call.name = std::string(r.Str(wire::kMaxCallName));
      call.args.resize(r.U8());
      for (CallArg& a : call.args) r.Arg(&a);
      if (!r.Done()) return engine::Log("rooms: a malformed call from the service; ignored");
      if (!InRoom()) return;
      for (const RoomPlayer& p : players_)
        if (p.actor == call.sender) call.senderName = p.name;
      auto it = handlers_.find(call.name);
      if (it == handlers_.end()) return engine::Log("rooms: no handler for the call \"" + call.name + "\"; dropped");
      // A copy: the handler may replace itself.
      auto handler = it->second;
      handler(call);
      return;
    }
    case wire::objectCreated: {
      const int view = int(r.U32()), owner = int(r.U32());
      const std::string templateName(r.Str(wire::kMaxCallName));
      if (!r.Done() || !InRoom()) return;
      if (events_.objectCreated) events_.objectCreated(view, templateName, owner);
      return;
    }
    default:
      engine::Log("rooms: unknown message " + std::to_string(r.TypeByte()) + " from the service; ignored");
  }
}

// Runs in a fixed order: messages, state frames, the end of the connection, then sending. Messages
// received before a connection ended are thus still handled before disconnected is raised.
void RoomSession::Poll() {
  if (!net_) return;
  // A handler may reconnect, which replaces net_.
  const std::shared_ptr<RoomTransport> n = net_;
  RoomInbox in;
  n->Take(in);
  for (const std::string& m : in.messages) {
    if (net_ != n) return;
    Handle(m);
  }
  for (auto& [view, frame] : in.states) {
    // A message or an earlier reader may have left the room or replaced the transport; the
    // remaining frames then belong to a room this session is no longer in.
    if (net_ != n || !InRoom()) break;
    auto it = readers_.find(int(view));
    if (it == readers_.end()) continue;
    const std::vector<uint8_t> bytes(frame.second.begin(), frame.second.end());
    // Copied so that a reader can remove or replace its own stream while it runs.
    auto reader = it->second;
    reader(bytes, frame.first);
  }
  if (net_ != n) return;
  if (in.ended) {
    // The ended transport stays in net_, so later polls can get here again; this keeps
    // disconnected to one event per connection.
    if (phase_ == Phase::offline) return;
    ClearRoom();
    roomList_.clear();
    // Set before the event, so the disconnected handler can call Connect() straight away.
    phase_ = Phase::offline;
    n->Stop();
    if (events_.disconnected) events_.disconnected(in.why);
    return;
  }
  SendTick();
}

}  // namespace platform
