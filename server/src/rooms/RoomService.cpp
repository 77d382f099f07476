// The race rooms' sockets: one connection per player, feeding whole
// messages to the RoomHub and writing what the hub queues for it. Most of a
// busy server's time goes to system calls and wake-ups, so:
//  - the WebSocket framing is our own, on the bare socket: a server's frames
//    are not masked, so a message is framed once (rooms::Message) and the
//    same bytes go to every receiver;
//  - each event loop keeps its room connections in an epoll set of its own
//    (edge-triggered, registered once), which the loop watches as one
//    descriptor: one wake-up serves every connection that has something, and
//    a read that returns less than it asked for means the socket is empty,
//    with no second read to find out;
//  - what the handlers of one wake-up queue for a connection is written at
//    the end of it, all in one sendmsg of a buffer list;
//  - a busy loop serves its connections in paced rounds, each taking all
//    that came since the last, rather than waking for every arrival;
//  - a player who joins a room moves to the loop of the player already there,
//    so relaying within a room never crosses threads;
//  - the idle watch is one timer per connection, moved only when it fires.
#include "rooms/RoomService.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/detail/hybi13.hpp>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "Log.h"
#include "WebSocketUpgrade.h"
#include "rooms/RoomHub.h"

namespace zem::server {

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using rooms::Message;
using Clock = std::chrono::steady_clock;

// Calls and room events waiting for one receiver; past this it is too slow
// to race and is closed rather than queued without bound.
constexpr size_t kMaxQueued = 1u << 20;
// A connection's read buffer to begin with: a 5 KB live-view frame and its
// header fit; it grows for a larger message.
constexpr size_t kReadBuffer = 8192;
constexpr int kMaxIov = 64;
// A busy loop serves its connections in rounds kPace apart instead of on
// every arrival; each round takes all that came since the last. Fewer,
// larger rounds mean fewer wake-ups of this loop and fewer epoll waits per
// message. A loop whose arrivals are further apart than kPace answers each
// at once.
constexpr int kBusy = 2;
constexpr auto kPace = std::chrono::microseconds(500);
// Events taken from the epoll set at a time; what they queue is written
// before the next are read, so a long round does not hold back its replies.
constexpr int kEventBatch = 128;
// After our close frame, how long the other side has to end the connection.
constexpr auto kLinger = std::chrono::seconds(5);

enum CloseCode : uint16_t {
  kGoingAway = 1001,
  kProtocolError = 1002,
  kUnknownData = 1003,
  kPolicy = 1008,
  kTooBig = 1009,
};

class WsPeer;

// This thread's connections with something queued. Handlers on a room loop
// run inside a FlushAfter; when the outermost one ends, every connection
// that was given something writes it, in one system call each.
thread_local std::vector<std::shared_ptr<WsPeer>> dirtyPeers;
thread_local int flushDepth = 0;
void FlushDirty();
struct FlushAfter {
  FlushAfter() { ++flushDepth; }
  ~FlushAfter() {
    if (--flushDepth == 0) FlushDirty();
  }
  FlushAfter(const FlushAfter&) = delete;
  FlushAfter& operator=(const FlushAfter&) = delete;
};

// XORs the client's mask into a payload, eight bytes at a time.
void Unmask(char* p, size_t n, const unsigned char key[4]) {
  uint64_t k8 = 0;
  for (int i = 0; i < 8; ++i) k8 |= uint64_t(key[i & 3]) << (8 * i);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t v;
    std::memcpy(&v, p + i, 8);
    v ^= k8;
    std::memcpy(p + i, &v, 8);
  }
  for (; i < n; ++i) p[i] = char(p[i] ^ key[i & 3]);
}

class RoomsImpl;

// An event loop's room connections: an epoll set, watched by the loop as
// one descriptor while it holds any. Touched on its loop only; it lives as
// long as the service.
struct RoomLoop {
  explicit RoomLoop(net::io_context::executor_type ex) : executor(ex), epfd(::epoll_create1(EPOLL_CLOEXEC)) {}
  ~RoomLoop() { ::close(epfd); }
  // The watch lives in its own handlers only, so that nothing of the loop's
  // outlives the loop's context. Between paced rounds the set is out of the
  // loop's own epoll, or every arrival would still wake the loop only to
  // find the round not due.
  struct Watch {
    Watch(net::io_context::executor_type ex, int fd) : pace(ex), executor(ex), epfd(fd) {}
    ~Watch() { Unwatch(); }
    void Unwatch() {
      if (d) d->release();
      d.reset();
    }
    auto& Descriptor() {
      if (!d) d.emplace(executor, epfd);
      return *d;
    }
    std::optional<net::posix::basic_stream_descriptor<net::io_context::executor_type>> d;
    net::steady_timer pace;
    net::io_context::executor_type executor;
    int epfd;
  };
  void Add(uint64_t key, WsPeer* peer, int fd);
  void Remove(uint64_t key) {
    live.erase(key);
    if (live.empty())
      if (auto w = watch.lock()) {
        if (w->d) w->d->cancel();
        w->pace.cancel();
      }
  }
  void Arm(std::shared_ptr<Watch> w);
  void Next(std::shared_ptr<Watch> w, int served, bool paced);
  // Serves every connection the epoll set reports; returns how many.
  int Dispatch();

  net::io_context::executor_type executor;
  int epfd;
  std::unordered_map<uint64_t, WsPeer*> live;
  std::weak_ptr<Watch> watch;
  Clock::time_point lastRound, roundBegan;
};

class WsPeer : public rooms::Peer, public std::enable_shared_from_this<WsPeer> {
 public:
  WsPeer(LoopSocket socket, RoomsImpl& service, RoomLoop& loop, uint64_t key);
  ~WsPeer() override {
    if (fd_ >= 0) ::close(fd_);
  }
  void Start(const UpgradeRequest& request);

  void Send(Message message) override { Deliver({std::move(message), 0, true}); }
  void SendState(uint32_t view, Message message) override { Deliver({std::move(message), view, false}); }
  void Fail(uint16_t code, std::string reason) override {
    OnHome([code, r = std::move(reason)](WsPeer& self) { self.Close(code, r); });
  }
  void After(std::chrono::milliseconds delay, std::function<void()> work) override {
    auto timer = std::make_shared<net::steady_timer>(Home().executor, delay);
    timer->async_wait([timer, w = std::move(work)](beast::error_code ec) {
      FlushAfter flush;
      if (!ec) w();
    });
  }
  void MoveNear(Peer& other) override {
    RoomLoop* there = static_cast<WsPeer&>(other).home_.load(std::memory_order_acquire);
    if (there != &Home()) moveTo_ = there;
  }
  // FlushDirty's: writes what was queued.
  void Flush();
  // The loop's epoll set reports this connection.
  void OnEvents(uint32_t events);

 private:
  struct Item {
    Message m;
    uint32_t view;
    bool reliable;
  };
  RoomLoop& Home() const { return *home_.load(std::memory_order_acquire); }
  bool AtHome() const { return Home().executor.running_in_this_thread(); }
  // Runs `f` on the connection's loop (now, when called there).
  template <typename F>
  void OnHome(F&& f) {
    if (AtHome()) return f(*this);
    net::post(Home().executor, [self = shared_from_this(), f = std::forward<F>(f)]() mutable {
      FlushAfter flush;
      self->OnHome(std::move(f));
    });
  }
  void Opened();
  void Deliver(Item item);
  void Take(Item item);
  void DrainInbox();
  void WriteOut();
  void ReadAll(bool toTheEnd);
  size_t Frames(const std::shared_ptr<rooms::Peer>& self);
  void Move();
  void Settle();
  void Close(uint16_t code, std::string_view reason);
  void Drop();
  void CloseSocket();
  void Watch(Clock::time_point at);
  void CheckIdle();
  void Ended();

  LoopSocket socket_;  // for the handshake; then the bare descriptor
  int fd_ = -1;
  RoomsImpl& service_;
  std::atomic<RoomLoop*> home_;
  RoomLoop* moveTo_ = nullptr;
  const uint64_t key_;
  // Read side: bytes not yet made into frames, and a message that came in
  // several frames.
  std::vector<char> in_;
  size_t have_ = 0;
  std::string fragments_;
  bool inMessage_ = false;
  // Write side: calls and events in order (bounded), the newest frame per
  // object, and what is being written (its first item maybe in part).
  std::deque<Item> queue_;
  size_t queuedBytes_ = 0;
  std::vector<std::pair<uint32_t, Message>> states_;
  std::deque<Item> outbox_;
  size_t sentOfFront_ = 0;
  // From other loops.
  std::mutex inboxLock_;
  std::vector<Item> inbox_;
  bool inboxPosted_ = false;
  std::optional<net::steady_timer> idle_;
  Clock::time_point heard_ = Clock::now();  // the last bytes from the other side
  Clock::time_point since_ = Clock::now();
  bool open_ = false, dirty_ = false, waitingWrite_ = false, closing_ = false, shut_ = false, ended_ = false;
};

void FlushDirty() {
  thread_local std::vector<std::shared_ptr<WsPeer>> flushing;
  while (!dirtyPeers.empty()) {
    flushing.swap(dirtyPeers);
    for (auto& p : flushing) p->Flush();
    flushing.clear();
  }
}

void RoomLoop::Add(uint64_t key, WsPeer* peer, int fd) {
  live[key] = peer;
  epoll_event ev{};
  ev.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
  ev.data.u64 = key;
  ::epoll_ctl(epfd, EPOLL_CTL_ADD, fd, &ev);
  if (watch.expired()) {
    auto w = std::make_shared<Watch>(executor, epfd);
    watch = w;
    Arm(std::move(w));
  }
}

void RoomLoop::Arm(std::shared_ptr<Watch> w) {
  Watch& at = *w;
  at.Descriptor().async_wait(net::posix::descriptor_base::wait_read,
                             [this, w = std::move(w)](beast::error_code ec) mutable {
                               // Cancelled when the last connection left; one may have come since.
                               if (live.empty()) return;
                               Next(std::move(w), ec ? 0 : Dispatch(), false);
                             });
}

// Paced while arrivals come more often than kPace: a round on an arrival
// soon after the last round begins pacing, a paced round that found less
// than two connections with something ends it.
void RoomLoop::Next(std::shared_ptr<Watch> w, int served, bool paced) {
  if (live.empty()) return;
  const bool busy = paced ? served >= kBusy : served > 0 && roundBegan - lastRound < kPace;
  lastRound = roundBegan;
  if (!busy) return Arm(std::move(w));
  Watch& at = *w;
  at.Unwatch();
  // kPace from the start of the round: a round's own work is part of the wait.
  at.pace.expires_at(roundBegan + kPace);
  at.pace.async_wait([this, w = std::move(w)](beast::error_code ec) mutable {
    if (live.empty()) return;
    Next(std::move(w), ec ? 0 : Dispatch(), true);
  });
}

int RoomLoop::Dispatch() {
  roundBegan = Clock::now();
  int served = 0;
  epoll_event events[kEventBatch];
  for (;;) {
    FlushAfter flush;
    const int n = ::epoll_wait(epfd, events, kEventBatch, 0);
    for (int i = 0; i < n; ++i) {
      auto it = live.find(events[i].data.u64);
      if (it == live.end()) continue;  // ended earlier in this round
      it->second->shared_from_this()->OnEvents(events[i].events);
    }
    served += std::max(n, 0);
    if (n < kEventBatch) break;
  }
  return served;
}

class RoomsImpl : public UpgradeHandler {
 public:
  explicit RoomsImpl(const RoomsConfig& config)
      : config_(config), hub_(rooms::RoomsLimits{config.maxPlayers, config.maxMessageBytes}) {}
  const std::string& Path() const override { return config_.path; }
  void Take(LoopSocket socket, UpgradeRequest request) override {
    std::shared_ptr<WsPeer> peer;
    {
      std::lock_guard g(lock_);
      if (stopping_) return;
      auto& context = net::query(socket.get_executor(), net::execution::context);
      auto& loop = loops_[&context];
      if (!loop) loop = std::make_unique<RoomLoop>(socket.get_executor());
      peer = std::make_shared<WsPeer>(std::move(socket), *this, *loop, nextKey_++);
      peers_[peer.get()] = peer;
    }
    peer->Start(request);
  }
  void Stop() override {
    std::vector<std::shared_ptr<WsPeer>> open;
    {
      std::lock_guard g(lock_);
      stopping_ = true;
      for (auto& [raw, weak] : peers_)
        if (auto p = weak.lock()) open.push_back(std::move(p));
    }
    for (auto& p : open) p->Fail(kGoingAway, "server stopping");
  }
  void Forget(WsPeer* peer) {
    std::lock_guard g(lock_);
    peers_.erase(peer);
  }
  const RoomsConfig& config_;
  rooms::RoomHub hub_;

 private:
  std::mutex lock_;
  std::unordered_map<WsPeer*, std::weak_ptr<WsPeer>> peers_;
  std::unordered_map<net::io_context*, std::unique_ptr<RoomLoop>> loops_;
  uint64_t nextKey_ = 1;
  bool stopping_ = false;
};

WsPeer::WsPeer(LoopSocket socket, RoomsImpl& service, RoomLoop& loop, uint64_t key)
    : socket_(std::move(socket)), service_(service), home_(&loop), key_(key) {}

// The opening handshake, as a WebSocket server answers it; no extensions
// are taken (the messages are small and mostly compressed pictures).
void WsPeer::Start(const UpgradeRequest& request) {
  const auto key = request[http::field::sec_websocket_key];
  const auto version = request[http::field::sec_websocket_version];
  auto answer = std::make_shared<std::string>();
  bool ok = false;
  if (version != "13") {
    *answer = "HTTP/1.1 426 Upgrade Required\r\nSec-WebSocket-Version: 13\r\nConnection: close\r\n\r\n";
  } else if (key.empty() || key.size() > beast::websocket::detail::sec_ws_key_type::max_size_n) {
    *answer = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  } else {
    beast::websocket::detail::sec_ws_accept_type accept;
    beast::websocket::detail::make_sec_ws_accept(accept, key);
    *answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ";
    answer->append(accept.data(), accept.size());
    answer->append("\r\n\r\n");
    ok = true;
  }
  net::async_write(socket_, net::buffer(*answer),
                   [self = shared_from_this(), answer, ok](beast::error_code ec, size_t) {
                     FlushAfter flush;
                     if (ec || !ok) {
                       beast::error_code ignored;
                       self->socket_.shutdown(net::socket_base::shutdown_send, ignored);
                       return self->Ended();
                     }
                     self->Opened();
                   });
}

void WsPeer::Opened() {
  beast::error_code ec;
  fd_ = socket_.release(ec);
  if (ec) {
    fd_ = -1;
    return Ended();
  }
  open_ = true;
  in_.resize(kReadBuffer);
  since_ = heard_ = Clock::now();
  idle_.emplace(Home().executor);
  Watch(heard_ + std::chrono::seconds(service_.config_.idleSeconds) / 2);
  Home().Add(key_, this, fd_);
}

void WsPeer::Deliver(Item item) {
  if (AtHome()) return Take(std::move(item));
  std::lock_guard g(inboxLock_);
  inbox_.push_back(std::move(item));
  if (inboxPosted_) return;
  inboxPosted_ = true;
  OnHome([](WsPeer& self) { self.DrainInbox(); });
}

void WsPeer::DrainInbox() {
  std::vector<Item> got;
  {
    std::lock_guard g(inboxLock_);
    got.swap(inbox_);
    inboxPosted_ = false;
  }
  for (Item& it : got) Take(std::move(it));
}

void WsPeer::Take(Item item) {
  if (closing_) return;
  if (item.reliable) {
    queuedBytes_ += item.m.Wire().size();
    if (queuedBytes_ > kMaxQueued) {
      // A receiver this far behind is not reading: no close handshake, it
      // would never be answered.
      Log(LogLevel::info, "rooms: closing a receiver too slow to keep up");
      return Drop();
    }
    queue_.push_back(std::move(item));
  } else {
    bool replaced = false;
    for (auto& [view, waiting] : states_)
      if (view == item.view) {
        waiting = std::move(item.m);  // the stale frame is dropped
        replaced = true;
        break;
      }
    if (!replaced) states_.emplace_back(item.view, std::move(item.m));
  }
  if (dirty_) return;
  dirty_ = true;
  dirtyPeers.push_back(shared_from_this());
  // Outside a handler that flushes when done (should one ever queue), the
  // loop flushes next.
  if (flushDepth == 0) net::post(Home().executor, [] { FlushAfter flush; });
}

void WsPeer::Flush() {
  // Queued on a loop this connection has since left: its new loop writes it.
  if (!AtHome()) return;
  dirty_ = false;
  if (!open_ || waitingWrite_ || shut_) return;
  // Calls and events first, then the newest frame of each object.
  for (Item& it : queue_) outbox_.push_back(std::move(it));
  queue_.clear();
  for (auto& [view, m] : states_) outbox_.push_back({std::move(m), view, false});
  states_.clear();
  WriteOut();
}

// Everything in the outbox in as few system calls as the socket takes.
void WsPeer::WriteOut() {
  while (!outbox_.empty() && fd_ >= 0) {
    iovec iov[kMaxIov];
    int count = 0;
    size_t total = 0;
    for (size_t i = 0; i < outbox_.size() && count < kMaxIov; ++i) {
      const std::string_view w = outbox_[i].m.Wire();
      const size_t skip = i == 0 ? sentOfFront_ : 0;
      iov[count].iov_base = const_cast<char*>(w.data() + skip);
      iov[count].iov_len = w.size() - skip;
      total += iov[count].iov_len;
      ++count;
    }
    msghdr mh{};
    mh.msg_iov = iov;
    mh.msg_iovlen = size_t(count);
    const ssize_t sent = ::sendmsg(fd_, &mh, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      if (errno == EINTR) continue;
      // Full: the epoll set says when there is room again.
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        waitingWrite_ = true;
        return;
      }
      return Drop();  // broken
    }
    for (size_t left = size_t(sent); left > 0;) {
      Item& front = outbox_.front();
      const size_t rest = front.m.Wire().size() - sentOfFront_;
      if (left < rest) {
        sentOfFront_ += left;
        break;
      }
      left -= rest;
      if (front.reliable) queuedBytes_ -= front.m.Wire().size();
      outbox_.pop_front();
      sentOfFront_ = 0;
    }
    if (size_t(sent) < total) {
      waitingWrite_ = true;
      return;
    }
  }
  // Our close frame is out: the other side's answer ends the connection.
  if (closing_ && !shut_ && fd_ >= 0) {
    shut_ = true;
    ::shutdown(fd_, SHUT_WR);
  }
}

void WsPeer::OnEvents(uint32_t events) {
  if (ended_ || AtHome() == false) return;
  if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) ReadAll(events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR));
  if (!ended_ && waitingWrite_ && (events & (EPOLLOUT | EPOLLERR | EPOLLHUP))) {
    waitingWrite_ = false;
    Flush();
  }
  if (moveTo_ && !ended_) Move();
}

// Reads until the socket is empty: a read that fills less than it asked
// for has emptied it (the epoll set reports the next bytes), unless the
// other side has closed, when it reads on to the end.
void WsPeer::ReadAll(bool toTheEnd) {
  const std::shared_ptr<rooms::Peer> self = shared_from_this();
  while (!ended_ && !moveTo_ && fd_ >= 0) {
    if (have_ == in_.size()) in_.resize(in_.size() * 2);
    const size_t room = in_.size() - have_;
    const ssize_t n = ::recv(fd_, in_.data() + have_, room, MSG_DONTWAIT);
    if (n == 0) return Ended();
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      return Ended();
    }
    heard_ = Clock::now();
    have_ += size_t(n);
    const size_t used = closing_ ? have_ : Frames(self);
    if (used) {
      std::memmove(in_.data(), in_.data() + used, have_ - used);
      have_ -= used;
    }
    if (size_t(n) < room && !toTheEnd) break;
  }
  // Back to the usual size once a large message is through.
  if (have_ == 0 && in_.size() > kReadBuffer) {
    in_.resize(kReadBuffer);
    in_.shrink_to_fit();
  }
}

// The whole frames in the buffer; returns the bytes used. Stops after a
// join that moves the connection: the rest is read on its new loop.
size_t WsPeer::Frames(const std::shared_ptr<rooms::Peer>& self) {
  size_t at = 0;
  const size_t maxMessage = service_.config_.maxMessageBytes;
  while (!closing_ && !moveTo_) {
    const size_t avail = have_ - at;
    if (avail < 2) break;
    const auto* h = reinterpret_cast<const unsigned char*>(in_.data() + at);
    const bool fin = h[0] & 0x80;
    const unsigned opcode = h[0] & 0x0F;
    size_t head = 2;
    uint64_t length = h[1] & 0x7F;
    if (length == 126) {
      head = 4;
      if (avail < head) break;
      length = (uint64_t(h[2]) << 8) | h[3];
    } else if (length == 127) {
      head = 10;
      if (avail < head) break;
      length = 0;
      for (int i = 0; i < 8; ++i) length = (length << 8) | h[2 + i];
    }
    if (h[0] & 0x70) {
      Close(kProtocolError, "reserved bits set");
      break;
    }
    if (!(h[1] & 0x80)) {
      Close(kProtocolError, "unmasked frame from a client");
      break;
    }
    if (opcode >= 8) {
      if (!fin || length > 125 || opcode > 10) {
        Close(kProtocolError, "bad control frame");
        break;
      }
    } else if (opcode == 1 && !inMessage_) {
      Close(kUnknownData, "binary messages only");
      break;
    } else if (opcode > 2 || (opcode == 0) != inMessage_) {
      Close(kProtocolError, "bad frame sequence");
      break;
    } else if (length + (opcode == 0 ? fragments_.size() : 0) > maxMessage) {
      // Refused on its header, before its bytes are read.
      Log(LogLevel::info, "rooms: closed a connection for a message over the size limit");
      Close(kTooBig, "message too big");
      break;
    }
    head += 4;  // the mask
    const size_t need = head + size_t(length);
    if (avail < need) {
      // Room for the whole frame, with what is before it moved out of the way.
      if (in_.size() < need) in_.resize(need);
      break;
    }
    char* payload = in_.data() + at + head;
    Unmask(payload, size_t(length), h + head - 4);
    at += need;
    const std::string_view bytes(payload, size_t(length));
    switch (opcode) {
      case 0x2:
        if (fin) {
          service_.hub_.Handle(self, bytes);
        } else {
          fragments_.assign(bytes);
          inMessage_ = true;
        }
        break;
      case 0x0:
        fragments_.append(bytes);
        if (fin) {
          inMessage_ = false;
          const std::string whole = std::move(fragments_);
          fragments_.clear();
          service_.hub_.Handle(self, whole);
        }
        break;
      case 0x8: {
        // The other side closes: answer with its code, then it ends the connection.
        const uint16_t code = length >= 2 ? uint16_t((uint8_t(bytes[0]) << 8) | uint8_t(bytes[1])) : 1000;
        Close(code, {});
        break;
      }
      case 0x9:
        Take({Message::Of(bytes, Message::pong), 0, true});
        break;
      default:  // a pong: heard, nothing else to do
        break;
    }
  }
  return closing_ ? have_ : at;
}

// To the loop of the room's other player: out of this loop's epoll set
// here, into that one's there, where the bytes already read are taken up.
void WsPeer::Move() {
  RoomLoop& from = Home();
  RoomLoop* to = moveTo_;
  moveTo_ = nullptr;
  Flush();
  ::epoll_ctl(from.epfd, EPOLL_CTL_DEL, fd_, nullptr);
  from.Remove(key_);
  idle_->cancel();
  idle_.reset();
  home_.store(to, std::memory_order_release);
  net::post(to->executor, [self = shared_from_this()] {
    FlushAfter flush;
    self->Settle();
  });
}

void WsPeer::Settle() {
  if (ended_) return;
  idle_.emplace(Home().executor);
  CheckIdle();
  if (ended_) return;
  Home().Add(key_, this, fd_);
  DrainInbox();
  // What came in behind the join.
  if (have_ > 0 && !closing_) {
    const size_t used = Frames(shared_from_this());
    std::memmove(in_.data(), in_.data() + used, have_ - used);
    have_ -= used;
  }
  waitingWrite_ = false;
  Flush();
  if (moveTo_) Move();
}

// The close handshake: what was waiting is dropped (a frame half written
// goes out whole first), the close frame is the last thing sent.
void WsPeer::Close(uint16_t code, std::string_view reason) {
  if (closing_ || ended_) return;
  if (!open_) return Drop();  // the handshake is not answered yet
  closing_ = true;
  queue_.clear();
  states_.clear();
  if (sentOfFront_ > 0)
    outbox_.resize(1);
  else
    outbox_.clear();
  std::string payload;
  payload.push_back(char(code >> 8));
  payload.push_back(char(code & 0xFF));
  payload.append(reason.substr(0, 123));  // a close frame holds 123 bytes of reason
  outbox_.push_back({Message::Of(payload, Message::close), 0, false});
  Watch(Clock::now() + kLinger);
  if (!waitingWrite_) WriteOut();
}

// No handshake: the socket closes now; the connection ends on its loop
// next (the hub may be relaying to it this moment).
void WsPeer::Drop() {
  if (ended_) return;
  closing_ = true;
  queue_.clear();
  states_.clear();
  outbox_.clear();
  CloseSocket();
  net::post(Home().executor, [self = shared_from_this()] {
    FlushAfter flush;
    self->OnHome([](WsPeer& peer) { peer.Ended(); });
  });
}

void WsPeer::CloseSocket() {
  shut_ = true;
  if (fd_ >= 0) {
    ::close(fd_);  // also leaves the epoll set
    fd_ = -1;
  } else {
    beast::error_code ignored;
    socket_.close(ignored);
  }
}

// A ping after half the idle time, the end after all of it without a word:
// idle and half-open connections both end. The timer moves only when it
// fires, never per message.
void WsPeer::Watch(Clock::time_point at) {
  if (!idle_) return;
  idle_->expires_at(at);
  idle_->async_wait([self = shared_from_this()](beast::error_code ec) {
    FlushAfter flush;
    if (!ec) self->CheckIdle();
  });
}

void WsPeer::CheckIdle() {
  if (ended_) return;
  // After our close frame, the other side did not end the connection.
  if (closing_) return Drop();
  const auto idle = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(service_.config_.idleSeconds));
  const auto now = Clock::now();
  // A connection that never says who it is ends like an idle one.
  if (!greeted && now - since_ >= idle) return Close(kPolicy, "no hello");
  const auto silent = now - heard_;
  if (silent >= idle) {
    Log(LogLevel::info, "rooms: closing a connection silent for the idle time");
    return Drop();
  }
  Clock::time_point next = heard_ + idle / 2;
  if (silent >= idle / 2) {
    Take({Message::Of({}, Message::ping), 0, true});
    next = heard_ + idle;
  }
  if (!greeted) next = std::min(next, since_ + idle);
  Watch(next);
}

void WsPeer::Ended() {
  if (ended_) return;
  ended_ = true;
  closing_ = true;
  if (idle_) idle_->cancel();
  queue_.clear();
  states_.clear();
  outbox_.clear();
  if (open_) Home().Remove(key_);
  CloseSocket();
  service_.hub_.Gone(shared_from_this());
  service_.Forget(this);
}

}  // namespace

std::unique_ptr<UpgradeHandler> MakeRoomService(const RoomsConfig& config) {
  return std::make_unique<RoomsImpl>(config);
}

}  // namespace zem::server
