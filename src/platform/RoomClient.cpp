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

// The network thread's side. Its handlers capture `this`: Stop joins the
// thread before the session lets go of the Net.
class BeastTransport : public RoomTransport {
 public:
  void Open(const std::string& address) override {
    if (!RoomClient::SplitAddress(address, host, port, path)) {
      ended = true;
      endReason = "not a ws:// address: " + address;
      guard.reset();
      return;
    }
    thread = std::thread([this] { ioc.run(); });
    net::post(ioc, [this] { Resolve(); });
  }
  void Send(std::string message) override {
    net::post(ioc, [this, m = std::move(message)]() mutable { Queue(std::move(m)); });
  }
  void SendState(uint32_t view, std::string message) override {
    net::post(ioc, [this, view, m = std::move(message)]() mutable { QueueState(view, std::move(m)); });
  }
  void Close() override {
    net::post(ioc, [this] { CloseGracefully(); });
  }
  void Take(RoomInbox& into) override {
    std::lock_guard g(lock);
    into.messages.swap(inbox.messages);
    into.states.swap(inbox.states);
    into.ended = ended;
    into.why = endReason;
  }
  int PingMs() const override { return ping.load(); }
  // Ends the connection at once and waits for the thread.
  void Stop() override {
    net::post(ioc, [this] { End("disconnected"); });
    if (thread.joinable()) thread.join();
  }

 private:
  net::io_context ioc{1};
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
  std::string current;
  bool open = false, writing = false, ending = false, closeAfterWrite = false;

  // Shared with the main thread.
  std::mutex lock;
  RoomInbox inbox;
  bool ended = false;
  std::string endReason;
  std::atomic<int> ping{0};

  void Resolve() {
    connectTimer.expires_after(kConnectWithin);
    connectTimer.async_wait([this](beast::error_code ec) {
      if (!ec && !open) End("could not reach the room service in time");
    });
    resolver.async_resolve(host, port, [this](beast::error_code ec, tcp::resolver::results_type found) {
      if (ec) return End("cannot find " + host + ": " + ec.message());
      net::async_connect(ws.next_layer(), found, [this](beast::error_code ec, const tcp::endpoint&) {
        if (ec) return End("cannot connect to " + host + ":" + port + ": " + ec.message());
        beast::error_code ignored;
        ws.next_layer().set_option(tcp::no_delay(true), ignored);
        websocket::stream_base::timeout t;
        t.handshake_timeout = kConnectWithin;
        t.idle_timeout = kSilentFor;
        t.keep_alive_pings = false;
        ws.set_option(t);
        ws.binary(true);
        ws.read_message_max(1u << 20);
        // Masked frames are written in pieces of this size: a 5 KB live-view
        // frame then leaves in one write, which the server reads at once.
        ws.write_buffer_bytes(16384);
        ws.async_handshake(host + ":" + port, path, [this](beast::error_code ec) {
          if (ec) return End("the room service refused the connection: " + ec.message());
          open = true;
          connectTimer.cancel();
          Read();
          Ping();
          Pump();
        });
      });
    });
  }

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
      in.consume(in.size());
      Received(std::move(message));
      Read();
    });
  }

  // Pongs are timed here, where they arrive; state frames keep only the newest per view.
  void Received(std::string message) {
    if (const int ms = PongMs(message); ms >= 0) {
      ping = ms;
      return;
    }
    std::lock_guard g(lock);
    inbox.Add(std::move(message));
  }

  void Ping() {
    pingTimer.expires_after(kPingEvery);
    pingTimer.async_wait([this](beast::error_code ec) {
      if (ec || ending) return;
      Queue(PingMessage());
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
        m = std::move(message);
        return;
      }
    outStates.emplace_back(view, std::move(message));
    Pump();
  }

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
    if (!open) return End("disconnected");
    closeAfterWrite = true;
    if (!writing) Pump();
  }
  void CloseNow() {
    closeAfterWrite = false;
    ending = true;
    pingTimer.cancel();
    ws.async_close(websocket::close_code::normal, [this](beast::error_code) { End("disconnected"); });
  }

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
};

}  // namespace

std::shared_ptr<RoomTransport> RoomClient::MakeTransport() { return std::make_shared<BeastTransport>(); }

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

}  // namespace platform
