// The race rooms' sockets: one WebSocket stream per player on the loop that
// accepted it, feeding whole messages to the RoomHub and writing what the
// hub queues for it, one write at a time.
#include "rooms/RoomService.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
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
namespace websocket = beast::websocket;
using rooms::Message;

// Calls and room events waiting for one receiver; past this it is too slow
// to race and is closed rather than queued without bound.
constexpr size_t kMaxQueued = 1u << 20;

class RoomsImpl;

class WsPeer : public rooms::Peer, public std::enable_shared_from_this<WsPeer> {
 public:
  WsPeer(LoopSocket socket, RoomsImpl& service);
  void Start(UpgradeRequest request);

  void Send(Message message) override {
    Run([self = shared_from_this(), m = std::move(message)]() mutable { self->Push(std::move(m)); });
  }
  void SendState(uint32_t view, Message message) override {
    Run([self = shared_from_this(), view, m = std::move(message)]() mutable { self->PushState(view, std::move(m)); });
  }
  void Fail(uint16_t code, std::string reason) override {
    Run([self = shared_from_this(), code, r = std::move(reason)]() mutable { self->Close(code, std::move(r)); });
  }
  void After(std::chrono::milliseconds delay, std::function<void()> work) override {
    auto timer = std::make_shared<net::steady_timer>(ws_.get_executor(), delay);
    timer->async_wait([timer, w = std::move(work)](beast::error_code ec) {
      if (!ec) w();
    });
  }

 private:
  template <typename F>
  void Run(F&& f) {
    if (ws_.get_executor().running_in_this_thread())
      f();
    else
      net::post(ws_.get_executor(), std::forward<F>(f));
  }
  void Read();
  void Push(Message m) {
    if (closing_) return;
    queuedBytes_ += m->size();
    if (queuedBytes_ > kMaxQueued) {
      // A receiver this far behind is not reading: no close handshake, it
      // would never be answered.
      Log(LogLevel::info, "rooms: closing a receiver too slow to keep up");
      closing_ = true;
      beast::error_code ec;
      beast::get_lowest_layer(ws_).close(ec);
      return;
    }
    queue_.push_back(std::move(m));
    Pump();
  }
  void PushState(uint32_t view, Message m) {
    if (closing_) return;
    for (auto& [v, waiting] : states_)
      if (v == view) {
        waiting = std::move(m);  // the stale frame is dropped
        return;
      }
    states_.emplace_back(view, std::move(m));
    Pump();
  }
  void Pump() {
    if (writing_ || closing_) return;
    bool reliable = !queue_.empty();
    if (reliable) {
      current_ = std::move(queue_.front());
      queue_.pop_front();
    } else if (!states_.empty()) {
      current_ = std::move(states_.front().second);
      states_.erase(states_.begin());
    } else {
      return;
    }
    writing_ = true;
    ws_.async_write(net::buffer(*current_), [self = shared_from_this(), reliable](beast::error_code ec, size_t) {
      self->writing_ = false;
      if (reliable) self->queuedBytes_ -= self->current_->size();
      self->current_.reset();
      if (ec) return;  // the read side sees the end too
      if (self->closing_ && self->pendingClose_) {
        self->pendingClose_ = false;
        self->DoClose();
        return;
      }
      self->Pump();
    });
  }
  void Close(uint16_t code, std::string reason) {
    if (closing_) return;
    closing_ = true;
    queue_.clear();
    states_.clear();
    closeReason_.code = code;
    closeReason_.reason = reason.substr(0, 120);  // a close frame holds 123 bytes of reason
    if (writing_)
      pendingClose_ = true;
    else
      DoClose();
  }
  void DoClose() {
    ws_.async_close(closeReason_, [self = shared_from_this()](beast::error_code) {});
  }
  void Ended();

  websocket::stream<LoopSocket> ws_;
  RoomsImpl& service_;
  beast::flat_buffer in_;
  std::deque<Message> queue_;
  size_t queuedBytes_ = 0;
  std::vector<std::pair<uint32_t, Message>> states_;
  Message current_;
  net::steady_timer hello_;
  websocket::close_reason closeReason_;
  bool writing_ = false, closing_ = false, pendingClose_ = false, ended_ = false;
};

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
    peer->Start(std::move(request));
  }
  void Stop() override {
    std::vector<std::shared_ptr<WsPeer>> open;
    {
      std::lock_guard g(lock_);
      stopping_ = true;
      for (auto& [raw, weak] : peers_)
        if (auto p = weak.lock()) open.push_back(std::move(p));
    }
    for (auto& p : open) p->Fail(uint16_t(websocket::close_code::going_away), "server stopping");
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
    : ws_(std::move(socket)), service_(service), hello_(ws_.get_executor()) {}

void WsPeer::Start(UpgradeRequest request) {
  websocket::stream_base::timeout timeouts;
  timeouts.handshake_timeout = std::chrono::seconds(10);
  // Beast pings after half the idle time and closes a connection that stays
  // silent for all of it: idle and half-open connections both end.
  timeouts.idle_timeout = std::chrono::seconds(service_.config_.idleSeconds);
  timeouts.keep_alive_pings = true;
  ws_.set_option(timeouts);
  ws_.read_message_max(service_.config_.maxMessageBytes);
  ws_.binary(true);
  ws_.auto_fragment(false);
  ws_.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
    if (ec) return self->Ended();
    // A connection that never says who it is ends like an idle one.
    self->hello_.expires_after(std::chrono::seconds(self->service_.config_.idleSeconds));
    self->hello_.async_wait([weak = std::weak_ptr<WsPeer>(self)](beast::error_code ec) {
      auto peer = weak.lock();
      if (!ec && peer && !peer->greeted) peer->Close(uint16_t(websocket::close_code::policy_error), "no hello");
    });
    self->Read();
  });
}

void WsPeer::Read() {
  ws_.async_read(in_, [self = shared_from_this()](beast::error_code ec, size_t) {
    if (ec) {
      // Over the size limit Beast has already sent the close (1009).
      if (ec == websocket::error::message_too_big)
        Log(LogLevel::info, "rooms: closed a connection for a message over the size limit");
      return self->Ended();
    }
    if (!self->closing_) {
      if (!self->ws_.got_binary()) {
        self->Close(uint16_t(websocket::close_code::unknown_data), "binary messages only");
      } else {
        const auto data = self->in_.cdata();
        const bool wasGreeted = self->greeted;
        self->service_.hub_.Handle(self, std::string_view(static_cast<const char*>(data.data()), data.size()));
        if (!wasGreeted && self->greeted) self->hello_.cancel();
      }
    }
    self->in_.consume(self->in_.size());
    self->Read();
  });
}

void WsPeer::Ended() {
  if (ended_) return;
  ended_ = true;
  closing_ = true;
  hello_.cancel();
  queue_.clear();
  states_.clear();
  service_.hub_.Gone(shared_from_this());
  service_.Forget(this);
}

}  // namespace

std::unique_ptr<UpgradeHandler> MakeRoomService(const RoomsConfig& config) {
  return std::make_unique<RoomsImpl>(config);
}

}  // namespace zem::server
