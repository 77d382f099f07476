/*
 * Runs a room connection on two threads: the network thread does the socket work, and the main
 * thread keeps the room's state and calls the game. Outgoing messages are posted to Net, where
 * Queue() and QueueState() feed Pump(), the one place that writes. Incoming ones are sorted by
 * Received() into inbox and inStates under a lock; Poll() takes both, passes messages to Handle()
 * and frames to the readers, then runs SendTick(). phase_ decides which requests and answers
 * count. End() records why a connection is over, and Poll() turns that into the disconnected
 * event.
 */
#include "platform/RoomClient.h"

#include <algorithm>
#include <atomic>
// Boost 1.74's Asio uses std::exchange without including <utility>.
#include <utility>
// clang-format off
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
// clang-format on
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/core/Log.h"
#include "platform/RoomWire.h"

namespace platform {

namespace {
namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace wire = roomwire;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr auto kPingEvery = std::chrono::milliseconds(500);
constexpr auto kConnectWithin = std::chrono::seconds(10);
// Beast closes a connection silent this long; the server answers our pings
// twice a second, so only a dead link stays this quiet.
constexpr auto kSilentFor = std::chrono::seconds(15);

// Taken from the steady clock, so a change of the wall clock cannot distort a round trip. The
// number has meaning on this machine alone.
uint64_t Micros() {
  return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count());
}
}  // namespace

// The network thread's side. Its handlers capture `this`: the RoomClient
// joins the thread before it lets go of the Net.
struct RoomClient::Net {
  net::io_context ioc{1};
  // Keeps run() from returning while no work is pending, as may happen before the first post;
  // End() releases it.
  std::optional<net::executor_work_guard<net::io_context::executor_type>> guard{ioc.get_executor()};
  tcp::resolver resolver{ioc};
  websocket::stream<tcp::socket> ws{ioc};
  net::steady_timer pingTimer{ioc}, connectTimer{ioc};
  beast::flat_buffer in;
  std::thread thread;
  std::string host, port, path;

  // Network thread only.
  std::deque<std::string> out;
  std::vector<std::pair<uint32_t, std::string>> outStates;  // newest frame per view
  // The message being written. async_write does not copy it, so it must stay unchanged until the
  // write's handler runs.
  std::string current;
  // open is set after the handshake, writing while a write is under way, ending once no more may
  // start; closeAfterWrite asks Pump() to close when both queues are empty.
  bool open = false, writing = false, ending = false, closeAfterWrite = false;

  // Shared with the main thread.
  std::mutex lock;
  std::vector<std::string> inbox;
  std::vector<std::pair<uint32_t, std::pair<int, std::string>>> inStates;  // newest per view
  // Set once, together with endReason, and read by Poll() under the same lock.
  bool ended = false;
  std::string endReason;
  // Atomic because PingMs() reads it without taking the lock.
  std::atomic<int> ping{0};

  void Start() {
    thread = std::thread([this] { ioc.run(); });
    net::post(ioc, [this] { Resolve(); });
  }

  // Each step starts the next from its handler: resolve, connect, handshake, then reading and
  // pinging. One timer covers the whole chain.
  void Resolve() {
    connectTimer.expires_after(kConnectWithin);
    connectTimer.async_wait([this](beast::error_code ec) {
      // Cancelling the timer gives an error code. The test of open covers a timer that had already
      // expired when the handshake finished.
      if (!ec && !open) End("could not reach the room service in time");
    });
    resolver.async_resolve(host, port, [this](beast::error_code ec, tcp::resolver::results_type found) {
      if (ec) return End("cannot find " + host + ": " + ec.message());
      net::async_connect(ws.next_layer(), found, [this](beast::error_code ec, const tcp::endpoint&) {
        if (ec) return End("cannot connect to " + host + ":" + port + ": " + ec.message());
        beast::error_code ignored;
        // Without this, small messages could be held back to be joined with later ones.
        ws.next_layer().set_option(tcp::no_delay(true), ignored);
        websocket::stream_base::timeout t;
        t.handshake_timeout = kConnectWithin;
        t.idle_timeout = kSilentFor;
        // Beast's own pings are off because Ping() sends timed ones.
        t.keep_alive_pings = false;
        ws.set_option(t);
        ws.binary(true);
        // A message over 1 MiB makes the read fail, which ends the connection.
        ws.read_message_max(1u << 20);
        // Masked frames are written in pieces of this size: a 5 KB live-view
        // frame then leaves in one write, which the server reads at once.
        ws.write_buffer_bytes(16384);
        ws.async_handshake(host + ":" + port, path, [this](beast::error_code ec) {
          if (ec) return End("the room service refused the connection: " + ec.message());
          // Messages queued before this point, the hello first, were held back by Pump(); the call
          // below releases them.
          open = true;
          connectTimer.cancel();
          Read();
          Ping();
          Pump();
        });
      });
    });
  }

  // One read is pending at a time: the next starts after the last message has been taken in.
  void Read() {
    ws.async_read(in, [this](beast::error_code ec, size_t) {
      if (ec) {
        if (ec == websocket::error::closed) {
          const auto& r = ws.reason();
          return End("the room service closed the connection (" + std::to_string(r.code) +
                     (r.reason.empty() ? "" : ", " + std::string(r.reason.data(), r.reason.size())) + ")");
        }
        return End("the connection to the room service broke: " + ec.message());
      }
      std::string message = beast::buffers_to_string(in.data());
      // Without this the next message would be appended to the one just handled.
      in.consume(in.size());
      Received(std::move(message));
      Read();
    });
  }

  // Pongs are timed here, where they arrive; state frames keep only the newest per view.
  void Received(std::string message) {
    wire::Reader r(message.data(), message.size());
    if (r.ok() && r.TypeByte() == wire::pong) {
      const uint64_t sent = r.U64();
      // Rounds to the nearest millisecond: 1499 microseconds give 1, 1500 give 2. The comparison
      // keeps the unsigned subtraction from wrapping.
      if (r.Done() && sent <= Micros()) ping = int((Micros() - sent + 500) / 1000);
      return;
    }
    std::lock_guard g(lock);
    if (r.ok() && r.TypeByte() == wire::stateFrom) {
      const int sender = int(r.U32());
      const uint32_t view = r.U32();
      const std::string_view frame = r.Bytes();
      if (!r.Done()) return;
      for (auto& [v, s] : inStates)
        if (v == view) {
          // Overwrites a frame the main thread has not fetched yet, so a slow game finds one frame
          // per view instead of a backlog.
          s = {sender, std::string(frame)};
          return;
        }
      inStates.push_back({view, {sender, std::string(frame)}});
      return;
    }
    inbox.push_back(std::move(message));
  }

  // Rearms itself after each ping; a cancelled timer or the start of closing ends the chain.
  void Ping() {
    pingTimer.expires_after(kPingEvery);
    pingTimer.async_wait([this](beast::error_code ec) {
      if (ec || ending) return;
      Queue(std::move(wire::Writer(wire::ping, 10).U64(Micros()).out));
      Ping();
    });
  }

  void Queue(std::string message) {
    if (ending) return;
    out.push_back(std::move(message));
    Pump();
  }
  void QueueState(uint32_t view, std::string message) {
    if (ending) return;
    for (auto& [v, m] : outStates)
      if (v == view) {
        // No Pump() is needed here: a frame still waiting means that the handshake or an earlier
        // write is unfinished, and its end pumps.
        m = std::move(message);
        return;
      }
    outStates.emplace_back(view, std::move(message));
    Pump();
  }

  // Starts at most one write, since the stream allows no second one beside it; the write's handler
  // calls back here for the next. Ordinary messages go ahead of state frames, which wait until
  // `out` is empty.
  void Pump() {
    if (!open || writing || ending) return;
    if (!out.empty()) {
      current = std::move(out.front());
      out.pop_front();
    } else if (!outStates.empty()) {
      current = std::move(outStates.front().second);
      outStates.erase(outStates.begin());
    } else {
      if (closeAfterWrite) CloseNow();
      return;
    }
    writing = true;
    ws.async_write(net::buffer(current), [this](beast::error_code ec, size_t) {
      writing = false;
      if (ec) return End("the connection to the room service broke: " + ec.message());
      Pump();
    });
  }

  // The game leaves: what is queued goes out, then a normal close.
  void CloseGracefully() {
    // Before the handshake there is no one to say goodbye to, so the attempt just ends.
    if (!open) return End("disconnected");
    closeAfterWrite = true;
    // During a write nothing is done here: its handler pumps and finds closeAfterWrite.
    if (!writing) Pump();
  }
  void CloseNow() {
    closeAfterWrite = false;
    // Set before the close starts, so that Pump() begins no write next to it.
    ending = true;
    pingTimer.cancel();
    ws.async_close(websocket::close_code::normal, [this](beast::error_code) { End("disconnected"); });
  }

  // May be reached from several handlers for one failure; the first reason stands and later calls
  // return.
  void End(const std::string& why) {
    {
      std::lock_guard g(lock);
      if (ended) return;
      ended = true;
      endReason = why;
    }
    ending = true;
    pingTimer.cancel();
    connectTimer.cancel();
    resolver.cancel();
    beast::error_code ignored;
    ws.next_layer().shutdown(tcp::socket::shutdown_both, ignored);
    ws.next_layer().close(ignored);
    guard.reset();
    // Beast's own idle timer would keep the loop alive for its full period;
    // nothing left on it matters now.
    ioc.stop();
  }

  // From the main thread: ends the connection at once and waits for the thread.
  void Stop() {
    // Posted because End() touches the socket, which belongs to the network thread. If the loop
    // has already stopped, the post stays unrun and join() returns once the thread is out.
    net::post(ioc, [this] { End("disconnected"); });
    if (thread.joinable()) thread.join();
  }
};

RoomClient::RoomClient() = default;

RoomClient::~RoomClient() {
  if (net_) net_->Stop();
}

bool RoomClient::SplitAddress(const std::string& address, std::string& host, std::string& port, std::string& path) {
  const std::string scheme = "ws://";
  if (address.compare(0, scheme.size(), scheme) != 0) return false;
  const size_t start = scheme.size();
  const size_t slash = address.find('/', start);
  const std::string authority = address.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
  path = slash == std::string::npos ? "/" : address.substr(slash);
  if (authority.empty()) return false;
  size_t colon = authority.rfind(':');
  if (authority.front() == '[') {  // [::1]:8080
    // In "[::1]:8080" the bracket closes at 4, so the host is "::1" and the port's colon is at 5.
    // The last colon alone would not do, as "[::1]" has colons without a port.
    const size_t close = authority.find(']');
    if (close == std::string::npos) return false;
    host = authority.substr(1, close - 1);
    colon = close + 1 < authority.size() && authority[close + 1] == ':' ? close + 1 : std::string::npos;
  } else {
    host = authority.substr(0, colon);
  }
  port = colon == std::string::npos ? "80" : authority.substr(colon + 1);
  if (host.empty() || port.empty() || port.find_first_not_of("0123456789") != std::string::npos) return false;
  return true;
}

void RoomClient::Connect(const std::string& address, const std::string& gameVersion, const std::string& playerName) {
  if (phase_ != Phase::offline) {
    engine::Log("rooms: already connected; Connect ignored");
    return;
  }
  // A connection that ended may still have a thread to join before its Net is replaced.
  if (net_) net_->Stop();
  net_ = std::make_shared<Net>();
  phase_ = Phase::connecting;
  playerName_ = playerName;
  // A bad address is reported like a lost connection: the end is noted here and the next Poll()
  // delivers it. No thread runs yet, so no lock is needed.
  if (!SplitAddress(address, net_->host, net_->port, net_->path)) {
    net_->ended = true;
    net_->endReason = "not a ws:// address: " + address;
    net_->guard.reset();
    return;
  }
  net_->Start();
  // Queued before the socket is open, which makes it the first message the service gets.
  Send(std::move(
      wire::Writer(wire::hello).Str(gameVersion.substr(0, 32)).Str(playerName.substr(0, wire::kMaxPlayerName)).out));
}

// Leaves phase_ as it is; the change to offline and the event come from Poll() once the network
// thread has finished.
void RoomClient::Disconnect() {
  if (!net_ || phase_ == Phase::offline) return;
  Net* n = net_.get();
  net::post(n->ioc, [n] { n->CloseGracefully(); });
}

bool RoomClient::IsConnected() const { return phase_ != Phase::offline && phase_ != Phase::connecting; }
bool RoomClient::InLobby() const { return phase_ == Phase::lobby; }
bool RoomClient::InRoom() const { return phase_ == Phase::room; }
int RoomClient::PingMs() const { return net_ && IsConnected() ? net_->ping.load() : 0; }

void RoomClient::SetPlayerName(const std::string& name) {
  playerName_ = name.substr(0, wire::kMaxPlayerName);
  if (IsConnected()) Send(std::move(wire::Writer(wire::setName).Str(playerName_).out));
}

// True means handed to the network thread, not delivered. The raw pointer holds because the thread
// is joined before its Net is released.
bool RoomClient::Send(std::string message) {
  if (!net_ || message.size() > maxMessage_) return false;
  Net* n = net_.get();
  net::post(n->ioc, [n, m = std::move(message)]() mutable { n->Queue(std::move(m)); });
  return true;
}

bool RoomClient::CreateRoom(const std::string& name, int maxPlayers) {
  // The player limit travels as one byte, hence 1 to 255.
  if (phase_ != Phase::lobby || name.size() > wire::kMaxRoomName || maxPlayers < 1 || maxPlayers > 255) return false;
  // Set before any answer, so a second room request is turned down until this one is settled.
  phase_ = Phase::entering;
  return Send(std::move(
      wire::Writer(wire::createRoom).Str(name).U8(uint8_t(maxPlayers)).U8(wire::visibleFlag | wire::openFlag).out));
}

bool RoomClient::JoinRoom(const std::string& name) {
  if (phase_ != Phase::lobby || name.empty() || name.size() > wire::kMaxRoomName) return false;
  phase_ = Phase::entering;
  return Send(std::move(wire::Writer(wire::joinRoom).Str(name).out));
}

bool RoomClient::JoinRandomRoom() {
  if (phase_ != Phase::lobby) return false;
  phase_ = Phase::entering;
  return Send(wire::Writer(wire::joinRandom).out);
}

bool RoomClient::LeaveRoom() {
  if (phase_ != Phase::room) return false;
  // From here the room's traffic is no longer this device's business.
  phase_ = Phase::leaving;
  return Send(wire::Writer(wire::leaveRoom).out);
}

bool RoomClient::SetRoomOpen(bool open) {
  if (!IsMasterClient()) return false;
  return Send(std::move(wire::Writer(wire::setRoomOpen).U8(open).out));
}

RoomInfo RoomClient::CurrentRoom() const {
  if (!InRoom()) return {"", 0, 0, false};
  RoomInfo r = room_;
  // The count comes from the member list, since room_ does not keep its own up to date.
  r.playerCount = int(players_.size());
  return r;
}

// An empty handler removes the name, so a stored one can be called without a test.
void RoomClient::OnCall(const std::string& name, std::function<void(const RemoteCall&)> handler) {
  if (handler)
    handlers_[name] = std::move(handler);
  else
    handlers_.erase(name);
}

bool RoomClient::Call(const std::string& name, CallTarget target, std::vector<CallArg> args) {
  if (!InRoom() || name.empty() || name.size() > wire::kMaxCallName || args.size() > wire::kMaxArgs) return false;
  wire::Writer w(wire::call, 64);
  w.U8(uint8_t(target)).Str(name).U8(uint8_t(args.size()));
  for (const CallArg& a : args) {
    // A text over 65535 bytes fails the whole call before anything is sent.
    if (a.type() == CallArg::Type::text && a.AsText().size() > 0xFFFF) return false;
    w.Arg(a);
  }
  return Send(std::move(w.out));
}

int RoomClient::CreateObject(const std::string& templateName) {
  if (!InRoom() || templateName.empty() || templateName.size() > wire::kMaxCallName || nextView_ >= wire::kViewBlock)
    return 0;
  // Each actor numbers from a block of its own, so devices need not ask each other. Were
  // kViewBlock 1000, actor 2 would begin at 2001. Numbers are not reused during a stay, and a
  // used-up block gives 0.
  const int view = actor_ * wire::kViewBlock + nextView_++;
  Send(std::move(wire::Writer(wire::createObject).U32(uint32_t(view)).Str(templateName).out));
  return view;
}

void RoomClient::SetStreamWriter(int viewNumber, StreamWriter writer) { writers_[viewNumber] = std::move(writer); }
void RoomClient::SetStreamReader(int viewNumber, StreamReader reader) { readers_[viewNumber] = std::move(reader); }
void RoomClient::RemoveStream(int viewNumber) {
  writers_.erase(viewNumber);
  readers_.erase(viewNumber);
}
void RoomClient::SetSendRate(int perSecond) {
  // A rate of 20 gives 50,000 microseconds; 0 or less counts as 1 per second, and more than 100 as
  // 100.
  sendPeriod_ = std::chrono::microseconds(1'000'000 / std::clamp(perSecond, 1, 100));
}

void RoomClient::SendTick() {
  if (!InRoom() || writers_.empty()) return;
  const auto now = Clock::now();
  if (now < nextTick_) return;
  // Late frames are not made up for: one tick, then the next on the grid.
  nextTick_ = std::max(nextTick_ + sendPeriod_, now);
  std::vector<uint8_t> frame;
  Net* n = net_.get();
  // The loop walks writers_ itself, so a writer must not remove its own stream while it runs.
  for (auto& [view, writer] : writers_) {
    if (!wire::OwnsView(actor_, uint32_t(view))) continue;
    frame.clear();
    if (!writer(frame)) continue;
    wire::Writer w(wire::state, frame.size() + 12);
    w.U32(uint32_t(view)).Bytes(frame.data(), frame.size());
    if (w.out.size() > maxMessage_) {
      engine::Log("rooms: a state frame of " + std::to_string(frame.size()) + " bytes is over the limit; not sent");
      continue;
    }
    // Goes to QueueState() rather than Send(), so that a newer frame can replace one still
    // waiting.
    net::post(n->ioc, [n, v = uint32_t(view), m = std::move(w.out)]() mutable { n->QueueState(v, std::move(m)); });
  }
}

// Handlers, readers and writers are kept: they are not tied to one room.
void RoomClient::ClearRoom() {
  room_ = {};
  players_.clear();
  actor_ = master_ = 0;
  nextView_ = 1;
}

// Reads the whole message into locals and commits them after Done() has passed, so a malformed
// entry changes nothing.
void RoomClient::EnterRoom(const std::string& message) {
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
    phase_ = Phase::leaving;
    return;
  }
  phase_ = Phase::room;
  room_ = room;
  players_ = std::move(players);
  actor_ = actor;
  master_ = master;
  nextView_ = 1;
  // Makes the first send tick due at once.
  nextTick_ = Clock::now();
  // The room's state is complete before the first event, so handlers can already call into it.
  if (created && events_.createdRoom) events_.createdRoom();
  if (events_.joinedRoom) events_.joinedRoom();
  // InRoom() is asked again for each object because a handler may have left the room.
  for (const Obj& o : objects)
    if (InRoom() && events_.objectCreated) events_.objectCreated(o.view, o.templateName, o.owner);
}

// Each case reads its fields in wire order and checks the phase before it acts, so a late answer
// to something given up has no effect. State changes come before the event that tells of them.
void RoomClient::Handle(const std::string& message) {
  wire::Reader r(message.data(), message.size());
  switch (r.TypeByte()) {
    case wire::welcome: {
      const uint32_t most = r.U32();
      if (!r.Done() || phase_ != Phase::connecting) return;
      // The service's limit on message size; Send() and SendTick() hold to it from here on.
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
      // This byte is not used, but must be read to reach the text after it.
      r.U8();
      const std::string why(r.Str(0xFFFF));
      if (!r.Done() || phase_ != Phase::entering) return;
      // Back in the lobby before the event, so its handler may ask for another room right away.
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
      // Stays with an empty name if the actor is not in the list.
      RoomPlayer gone{actor, ""};
      for (auto it = players_.begin(); it != players_.end(); ++it)
        if (it->actor == actor) {
          gone = *it;
          players_.erase(it);
          break;
        }
      const bool newMaster = master != master_;
      master_ = master;
      if (events_.otherPlayerDisconnected) events_.otherPlayerDisconnected(gone);
      // InRoom() is tested again since the handler just run may have left.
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
      // A sender missing from the list leaves senderName empty.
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

void RoomClient::Poll() {
  if (!net_) return;
  // A handler may reconnect, which replaces net_.
  const std::shared_ptr<Net> n = net_;
  std::vector<std::string> inbox;
  std::vector<std::pair<uint32_t, std::pair<int, std::string>>> states;
  bool ended = false;
  std::string why;
  {
    std::lock_guard g(n->lock);
    // Swapping keeps the lock short, so the network thread does not wait for game handlers. The
    // end flag is read under the same lock, so messages that came before the end are delivered
    // before it is reported.
    inbox.swap(n->inbox);
    states.swap(n->inStates);
    ended = n->ended;
    why = n->endReason;
  }
  for (const std::string& m : inbox) {
    // After a reconnect the rest belongs to the old connection and is dropped.
    if (net_ != n) return;
    Handle(m);
  }
  for (auto& [view, frame] : states) {
    // Frames come after the messages, so a reader set by an event just handled already gets them.
    if (net_ != n || !InRoom()) break;
    auto it = readers_.find(int(view));
    if (it == readers_.end()) continue;
    const std::vector<uint8_t> bytes(frame.second.begin(), frame.second.end());
    // A copy, because the reader may remove or replace its own stream.
    auto reader = it->second;
    reader(bytes, frame.first);
  }
  if (net_ != n) return;
  if (ended) {
    // The end was reported by an earlier Poll(); this keeps the event to one.
    if (phase_ == Phase::offline) return;
    ClearRoom();
    roomList_.clear();
    // Everything is reset and the thread joined before the event, so its handler can call
    // Connect() directly.
    phase_ = Phase::offline;
    if (n->thread.joinable()) n->thread.join();
    if (events_.disconnected) events_.disconnected(why);
    return;
  }
  // Last, so that the frames written reflect what this call has just delivered.
  SendTick();
}

}  // namespace platform
