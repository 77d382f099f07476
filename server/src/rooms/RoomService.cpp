// The race rooms' sockets: one connection per player on the loop that
// accepted it, feeding whole messages to the RoomHub and writing what the
// hub queues for it. Most of a busy server's time goes to system calls and
// wake-ups, so the WebSocket framing is our own, on the bare socket:
//  - a server's frames are not masked, so a message is framed once
//    (rooms::Message) and the same bytes go to every receiver;
//  - what the handlers of one loop queue for a connection is written when
//    the handler is done, all of it in one sendmsg of a buffer list;
//  - reads take all that has arrived and unmask in place, and the idle
//    watch is one timer per connection, moved only when it fires.
#include "rooms/RoomService.h"

#include <sys/socket.h>
#include <sys/uio.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/detail/hybi13.hpp>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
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

class WsPeer : public rooms::Peer, public std::enable_shared_from_this<WsPeer> {
 public:
  WsPeer(LoopSocket socket, RoomsImpl& service);
  void Start(const UpgradeRequest& request);

  void Send(Message message) override { Deliver({std::move(message), 0, true}); }
  void SendState(uint32_t view, Message message) override { Deliver({std::move(message), view, false}); }
  void Fail(uint16_t code, std::string reason) override {
    if (executor_.running_in_this_thread()) return Close(code, reason);
    net::post(executor_, [self = shared_from_this(), code, r = std::move(reason)] {
      FlushAfter flush;
      self->Close(code, r);
    });
  }
  void After(std::chrono::milliseconds delay, std::function<void()> work) override {
    auto timer = std::make_shared<net::steady_timer>(executor_, delay);
    timer->async_wait([timer, w = std::move(work)](beast::error_code ec) {
      FlushAfter flush;
      if (!ec) w();
    });
  }
  // FlushDirty's: writes what was queued.
  void Flush();

 private:
  struct Item {
    Message m;
    uint32_t view;
    bool reliable;
  };
  void Deliver(Item item);
  void Take(Item item);
  void DrainInbox();
  void WriteOut();
  void WaitWrite();
  void Read();
  void OnRead(beast::error_code ec, size_t n);
  size_t Frames(const std::shared_ptr<rooms::Peer>& self);
  void Close(uint16_t code, std::string_view reason);
  void Drop();
  void Watch(Clock::time_point at);
  void CheckIdle();
  void Ended();

  LoopSocket socket_;
  net::io_context::executor_type executor_;
  RoomsImpl& service_;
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
  net::steady_timer idle_;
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

class RoomsImpl : public UpgradeHandler {
 public:
  explicit RoomsImpl(const RoomsConfig& config)
      : config_(config), hub_(rooms::RoomsLimits{config.maxPlayers, config.maxMessageBytes}) {}
  const std::string& Path() const override { return config_.path; }
  void Take(LoopSocket socket, UpgradeRequest request) override {
    auto peer = std::make_shared<WsPeer>(std::move(socket), *this);
    {
      std::lock_guard g(lock_);
      if (stopping_) return;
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
  bool stopping_ = false;
};

WsPeer::WsPeer(LoopSocket socket, RoomsImpl& service)
    : socket_(std::move(socket)), executor_(socket_.get_executor()), service_(service), idle_(executor_) {}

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
                     if (ec || !ok) {
                       beast::error_code ignored;
                       self->socket_.shutdown(net::socket_base::shutdown_send, ignored);
                       return self->Ended();
                     }
                     self->open_ = true;
                     self->in_.resize(kReadBuffer);
                     self->since_ = self->heard_ = Clock::now();
                     self->Watch(self->heard_ + std::chrono::seconds(self->service_.config_.idleSeconds) / 2);
                     self->Read();
                   });
}

void WsPeer::Deliver(Item item) {
  if (executor_.running_in_this_thread()) return Take(std::move(item));
  std::lock_guard g(inboxLock_);
  inbox_.push_back(std::move(item));
  if (inboxPosted_) return;
  inboxPosted_ = true;
  net::post(executor_, [self = shared_from_this()] {
    FlushAfter flush;
    self->DrainInbox();
  });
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
  if (flushDepth == 0) net::post(executor_, [] { FlushAfter flush; });
}

void WsPeer::Flush() {
  dirty_ = false;
  if (waitingWrite_ || shut_) return;
  // Calls and events first, then the newest frame of each object.
  for (Item& it : queue_) outbox_.push_back(std::move(it));
  queue_.clear();
  for (auto& [view, m] : states_) outbox_.push_back({std::move(m), view, false});
  states_.clear();
  WriteOut();
}

// Everything in the outbox in as few system calls as the socket takes.
void WsPeer::WriteOut() {
  while (!outbox_.empty()) {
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
    const ssize_t sent = ::sendmsg(socket_.native_handle(), &mh, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return WaitWrite();
      return Drop();  // broken: the read side sees the end too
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
    // Short: the socket's buffer is full, so wait instead of asking again.
    if (size_t(sent) < total) return WaitWrite();
  }
  // Our close frame is out: the other side's answer ends the connection.
  if (closing_ && !shut_) {
    shut_ = true;
    beast::error_code ignored;
    socket_.shutdown(net::socket_base::shutdown_send, ignored);
  }
}

void WsPeer::WaitWrite() {
  waitingWrite_ = true;
  socket_.async_wait(net::socket_base::wait_write, [self = shared_from_this()](beast::error_code ec) {
    FlushAfter flush;
    self->waitingWrite_ = false;
    if (!ec) self->Flush();
  });
}

void WsPeer::Read() {
  if (have_ == in_.size()) in_.resize(in_.size() * 2);
  socket_.async_read_some(net::buffer(in_.data() + have_, in_.size() - have_),
                          [self = shared_from_this()](beast::error_code ec, size_t n) { self->OnRead(ec, n); });
}

void WsPeer::OnRead(beast::error_code ec, size_t n) {
  FlushAfter flush;
  if (ec) return Ended();  // the end, a reset, or closed by us
  heard_ = Clock::now();
  have_ += n;
  const std::shared_ptr<rooms::Peer> self = shared_from_this();
  const size_t used = closing_ ? have_ : Frames(self);
  if (used) {
    std::memmove(in_.data(), in_.data() + used, have_ - used);
    have_ -= used;
  }
  // Back to the usual size once a large message is through.
  if (have_ == 0 && in_.size() > kReadBuffer) {
    in_.resize(kReadBuffer);
    in_.shrink_to_fit();
  }
  if (!ended_) Read();
}

// The whole frames in the buffer; returns the bytes used.
size_t WsPeer::Frames(const std::shared_ptr<rooms::Peer>& self) {
  size_t at = 0;
  const size_t maxMessage = service_.config_.maxMessageBytes;
  while (!closing_) {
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

// No handshake: the socket closes now, and the read side ends the connection.
void WsPeer::Drop() {
  closing_ = true;
  shut_ = true;
  queue_.clear();
  states_.clear();
  outbox_.clear();
  beast::error_code ignored;
  socket_.close(ignored);
}

// A ping after half the idle time, the end after all of it without a word:
// idle and half-open connections both end. The timer moves only when it
// fires, never per message.
void WsPeer::Watch(Clock::time_point at) {
  idle_.expires_at(at);
  idle_.async_wait([weak = weak_from_this()](beast::error_code ec) {
    FlushAfter flush;
    if (auto peer = weak.lock(); peer && !ec) peer->CheckIdle();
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
  shut_ = true;
  idle_.cancel();
  queue_.clear();
  states_.clear();
  outbox_.clear();
  beast::error_code ignored;
  socket_.close(ignored);
  service_.hub_.Gone(shared_from_this());
  service_.Forget(this);
}

}  // namespace

std::unique_ptr<UpgradeHandler> MakeRoomService(const RoomsConfig& config) {
  return std::make_unique<RoomsImpl>(config);
}

}  // namespace zem::server
