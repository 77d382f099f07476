/*
 * Carries room messages over a browser WebSocket for the session class that asks for a transport.
 * Socket callbacks fill an inbox and set flags, and Take() hands that inbox over and also runs
 * everything timed: the connect limit, the silence limit, pings and held-back state frames. Take()
 * therefore has to be called regularly. Ordinary messages are kept in order, while state frames
 * are replaced by newer ones of the same view. Every way of ending goes through End(), which keeps
 * the first reason and frees the socket.
 */
#include "platform/web/WebRoomClient.h"

#include <emscripten/websocket.h>

#include <chrono>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace platform {

namespace {
using Clock = std::chrono::steady_clock;

// State frames wait while the socket still holds this much unsent: a slow
// link then carries the newest frame of each view, not a queue of old ones.
constexpr unsigned long long kStateBacklog = 16384;

class BrowserSocketTransport : public RoomTransport {
 public:
  ~BrowserSocketTransport() override { Release(); }

  void Open(const std::string& address) override {
    if (address.rfind("ws://", 0) != 0 && address.rfind("wss://", 0) != 0)
      return End("not a ws:// or wss:// address: " + address);
    EmscriptenWebSocketCreateAttributes attributes;
    emscripten_websocket_init_create_attributes(&attributes);
    attributes.url = address.c_str();
    attributes.createOnMainThread = EM_TRUE;
    const EMSCRIPTEN_WEBSOCKET_T made = emscripten_websocket_new(&attributes);
    if (made <= 0) return End("the browser cannot open a WebSocket to " + address);
    socket_ = made;
    deadline_ = Clock::now() + kConnectWithin;
    emscripten_websocket_set_onopen_callback(socket_, this, OnOpen);
    emscripten_websocket_set_onmessage_callback(socket_, this, OnMessage);
    emscripten_websocket_set_onerror_callback(socket_, this, OnError);
    emscripten_websocket_set_onclose_callback(socket_, this, OnClose);
  }

  void Send(std::string message) override {
    if (ended_ || closing_) return;
    // Messages sent before the socket opens wait here, and OnOpen writes them in the same order.
    if (!open_) return out_.push_back(std::move(message));
    Write(message);
  }

  void SendState(uint32_t view, std::string message) override {
    if (ended_ || closing_) return;
    // A frame still waiting for this view is overwritten in its place: frames A then B for view 7
    // under a full backlog leave only B. This path does not flush; the next Take() does.
    for (auto& [v, m] : states_)
      if (v == view) {
        m = std::move(message);
        return;
      }
    states_.emplace_back(view, std::move(message));
    FlushStates();
  }

  // The browser sends what it holds before its closing handshake.
  void Close() override {
    if (ended_) return;
    // Before the opening there is no handshake to wait for, so the transport ends at once and
    // queued messages are dropped.
    if (!open_) return End("disconnected");
    FlushStates();
    // From here Send and SendState do nothing. The end itself comes with OnClose, or from the
    // silence limit in Take() if the browser never reports the close.
    closing_ = true;
    emscripten_websocket_close(socket_, 1000, "");
  }

  void Take(RoomInbox& into) override {
    const auto now = Clock::now();
    if (!ended_ && !open_ && now > deadline_) End("could not reach the room service in time");
    if (!ended_ && open_ && now - heard_ > kSilentFor) End("the room service went silent");
    if (!ended_ && open_ && !closing_ && now >= nextPing_) {
      nextPing_ = now + kPingEvery;
      Write(PingMessage());
    }
    if (!ended_ && open_) FlushStates();
    // A swap, so whatever the caller left in the inbox would come back on the next call; it should
    // arrive empty. Messages received before an end are still delivered together with the reason.
    into.messages.swap(inbox_.messages);
    into.states.swap(inbox_.states);
    into.ended = ended_;
    into.why = why_;
  }

  int PingMs() const override { return ping_; }

  void Stop() override {
    if (!ended_) End("disconnected");
  }

 private:
  void Write(const std::string& message) {
    if (emscripten_websocket_send_binary(socket_, const_cast<char*>(message.data()), uint32_t(message.size())) !=
        EMSCRIPTEN_RESULT_SUCCESS)
      End("the connection to the room service broke");
  }

  void FlushStates() {
    if (!open_ || closing_ || states_.empty()) return;
    unsigned long long backlog = 0;
    if (emscripten_websocket_get_buffered_amount(socket_, &backlog) != EMSCRIPTEN_RESULT_SUCCESS) return;
    // The backlog is checked once for the whole batch, so one flush may take it past the limit.
    // Frames held back stay in states_ for a later Take().
    if (backlog > kStateBacklog) return;
    // Moved to a local first: a failed Write calls End(), which clears states_ and would break a
    // loop running over it.
    auto states = std::move(states_);
    states_.clear();
    for (const auto& [view, message] : states) Write(message);
  }

  // Only the first reason counts; later calls, such as from a second failed write, return here.
  // The inbox is left alone so Take() can still hand it over.
  void End(const std::string& why) {
    if (ended_) return;
    ended_ = true;
    why_ = why;
    out_.clear();
    states_.clear();
    Release();
  }

  // No callback may reach this object once it is gone.
  void Release() {
    if (socket_ <= 0) return;
    emscripten_websocket_close(socket_, 1000, "");
    emscripten_websocket_delete(socket_);
    // Zero marks the socket as gone, which makes the destructor's call after End() harmless.
    socket_ = 0;
  }

  static EM_BOOL OnOpen(int, const EmscriptenWebSocketOpenEvent*, void* user) {
    auto* t = static_cast<BrowserSocketTransport*>(user);
    t->open_ = true;
    t->heard_ = Clock::now();
    // Makes the first ping due at the next Take() instead of one full interval later.
    t->nextPing_ = t->heard_;
    // Taken out of the member for the same reason as in FlushStates: a failing Write ends the
    // transport and clears out_.
    const std::deque<std::string> out = std::move(t->out_);
    t->out_.clear();
    for (const std::string& m : out) t->Write(m);
    t->FlushStates();
    return EM_TRUE;
  }

  static EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* e, void* user) {
    auto* t = static_cast<BrowserSocketTransport*>(user);
    // Any message counts as a sign of life, not only the answer to a ping.
    t->heard_ = Clock::now();
    // The server speaks binary only; a text message is not the protocol.
    if (e->isText) {
      t->End("the room service sent text");
      return EM_TRUE;
    }
    std::string message(reinterpret_cast<const char*>(e->data), e->numBytes);
    // A negative result means the message is no pong and belongs to the session.
    if (const int ms = PongMs(message); ms >= 0)
      t->ping_ = ms;
    else
      t->inbox_.Add(std::move(message));
    return EM_TRUE;
  }

  // The browser tells no more than that; the close that follows has the code.
  static EM_BOOL OnError(int, const EmscriptenWebSocketErrorEvent*, void* user) {
    auto* t = static_cast<BrowserSocketTransport*>(user);
    // Once open, the end is left to OnClose, so that its code and reason reach the player.
    if (!t->open_) t->End("cannot connect to the room service");
    return EM_TRUE;
  }

  static EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent* e, void* user) {
    auto* t = static_cast<BrowserSocketTransport*>(user);
    if (t->closing_) {
      t->End("disconnected");
    } else if (!t->open_) {
      t->End("cannot connect to the room service");
    } else {
      const std::string reason = e->reason;
      t->End("the room service closed the connection (" + std::to_string(e->code) +
             (reason.empty() ? "" : ", " + reason) + ")");
    }
    return EM_TRUE;
  }

  EMSCRIPTEN_WEBSOCKET_T socket_ = 0;
  bool open_ = false, closing_ = false, ended_ = false;
  std::string why_;
  std::deque<std::string> out_;                           // before the socket opens
  std::vector<std::pair<uint32_t, std::string>> states_;  // newest unsent frame per view
  RoomInbox inbox_;
  int ping_ = 0;
  Clock::time_point deadline_{}, heard_{}, nextPing_{};
};

}  // namespace

std::shared_ptr<RoomTransport> WebRoomClient::MakeTransport() { return std::make_shared<BrowserSocketTransport>(); }

}  // namespace platform
