// The only file that instantiates Beast: it is slow to compile, so it stays in one place.
#include "HttpServer.h"

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>

#include "Log.h"
#include "WebSocketUpgrade.h"

namespace zem::server {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
// Sockets bound to the loop's own executor type: the default polymorphic
// executor costs a copy and a destroy of a type-erased object per operation.
using Executor = net::io_context::executor_type;
using Socket = net::basic_stream_socket<tcp, Executor>;
using Acceptor = net::basic_socket_acceptor<tcp, Executor>;

namespace {

class Session;

// One event loop: its context, its listening socket and the connections it serves.
struct Loop {
  // Declared before the context so that it outlives it: destroying the context
  // destroys the handlers still queued, and with them their sessions.
  std::unordered_set<Session*> sessions;
  bool stopping = false;
  bool closing = false;
  net::io_context context{1};
  std::optional<Acceptor> acceptor;
  // Keeps run() going while a connection waits for the writer with nothing
  // pending on the loop itself; dropped once stopping and no connection is left.
  std::optional<net::executor_work_guard<net::io_context::executor_type>> guard;
  std::optional<net::steady_timer> deadline;
  // Idle connections are closed by one sweep a second instead of a timer per
  // request: re-arming a timer on every read and write costs system calls.
  std::optional<net::steady_timer> sweeper;
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
  // Answers from the writer thread, waiting for FlushAnswers to hand them over.
  std::mutex answersLock;
  std::vector<std::pair<std::shared_ptr<Session>, Reply>> answers;
  bool drainPosted = false;

  ~Loop() {
    closing = true;
    sweeper.reset();
    deadline.reset();
    guard.reset();
    acceptor.reset();
  }
  void EndIfDone() {
    if (closing || !stopping || !sessions.empty()) return;
    guard.reset();
    if (deadline) deadline->cancel();
  }
};

// The loop this thread runs: a post committed by the loop itself is answered at once.
thread_local Loop* tLoop = nullptr;

struct Shared {
  Service& service;
  const ServerConfig& config;
  UpgradeHandler* upgrade = nullptr;
};

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(Socket socket, Loop& loop, const Shared& shared) : socket_(std::move(socket)), loop_(loop), shared_(shared) {
    boost::system::error_code ec;
    peer_ = socket_.remote_endpoint(ec).address().to_string();
    socket_.set_option(tcp::no_delay(true), ec);
    loop_.sessions.insert(this);
  }
  ~Session() {
    loop_.sessions.erase(this);
    loop_.EndIfDone();
  }

  void Start() { Read(); }
  void Answer(Reply r) { Write(std::move(r)); }
  // Stop: an idle connection is closed now, a busy one after its answer.
  void CloseIfIdle() {
    if (!busy_) Close();
  }
  // The sweep: a request must arrive whole, and an answer be taken, within the idle time.
  void CloseIfStale(std::chrono::steady_clock::time_point now, std::chrono::seconds idle) {
    if (now - since_ > (busy_ ? 2 * idle : idle)) Close();
  }

 private:
  void Read() {
    parser_.emplace();
    parser_->body_limit(std::max<uint64_t>(shared_.config.maxBodyBytes, shared_.config.social.maxPhotoBytes));
    parser_->header_limit(8 * 1024);
    since_ = loop_.now;
    http::async_read_header(socket_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, size_t) { self->OnHeader(ec); });
  }

  // HTTP clients such as libcurl ask "Expect: 100-continue" before a larger
  // body and would otherwise wait a second for the go-ahead.
  void OnHeader(beast::error_code ec) {
    if (ec || parser_->is_done()) {
      OnRead(ec);
      return;
    }
    // Photo posts to the social service are larger than any score form: the
    // header is read under the largest limit, then the address sets its own.
    const auto target = parser_->get().target();
    const size_t limit = shared_.service.BodyLimit(std::string_view(target.data(), target.size()));
    if (parser_->content_length() && *parser_->content_length() > limit) {
      OnRead(http::error::body_limit);
      return;
    }
    parser_->body_limit(limit);
    const auto expect = parser_->get()[http::field::expect];
    if (beast::iequals(expect, "100-continue")) {
      static const std::string goAhead = "HTTP/1.1 100 Continue\r\n\r\n";
      net::async_write(socket_, net::buffer(goAhead), [self = shared_from_this()](beast::error_code ec, size_t) {
        if (!ec) self->ReadBody();
      });
      return;
    }
    ReadBody();
  }

  void ReadBody() {
    http::async_read(socket_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
  }

  void OnRead(beast::error_code ec) {
    if (ec == http::error::body_limit) {
      keepAlive_ = false;
      version_ = 11;
      Reply r;
      r.status = 413;
      r.body = "Error: body too large";
      busy_ = true;
      Write(std::move(r));
      return;
    }
    if (ec) {
      // A request Beast cannot parse gets a plain refusal; a closed or reset
      // connection gets nothing.
      if (&ec.category() == &beast::http::make_error_code(http::error::bad_target).category() &&
          ec != http::error::end_of_stream && ec != http::error::partial_message) {
        keepAlive_ = false;
        Reply r;
        r.status = 400;
        r.body = "Error: bad request";
        busy_ = true;
        Write(std::move(r));
      }
      return;
    }
    if (UpgradeHandler* up = shared_.upgrade; up && beast::websocket::is_upgrade(parser_->get())) {
      const auto target = parser_->get().target();
      const std::string_view path(target.data(), std::min(target.size(), target.find('?')));
      if (path == up->Path()) return up->Take(std::move(socket_), parser_->release());
    }
    busy_ = true;
    const auto& req = parser_->get();
    keepAlive_ = req.keep_alive();
    version_ = req.version();
    Request in;
    const auto method = req.method_string();
    const auto target = req.target();
    const auto type = req[http::field::content_type];
    const auto authorization = req[http::field::authorization];
    in.method = std::string_view(method.data(), method.size());
    in.target = std::string_view(target.data(), target.size());
    in.contentType = std::string_view(type.data(), type.size());
    in.body = req.body();
    in.authorization = std::string_view(authorization.data(), authorization.size());
    in.peer = ClientAddress(req);
    const auto encoding = req[http::field::accept_encoding];
    const auto etags = req[http::field::if_none_match];
    in.acceptEncoding = std::string_view(encoding.data(), encoding.size());
    in.ifNoneMatch = std::string_view(etags.data(), etags.size());
    if (shared_.config.logRequests) Log(LogLevel::info, peer_, " ", in.method, " ", in.target);
    Reply now;
    const bool ready = shared_.service.Handle(in, now, [self = shared_from_this()](Reply r) mutable {
      Loop& loop = self->loop_;
      if (tLoop == &loop) {
        self->Answer(std::move(r));
        return;
      }
      // Called on a writer thread: the answer waits for FlushAnswers, which
      // wakes this connection's loop once for the whole batch. The reference
      // moves along so the connection always dies on its own loop.
      std::lock_guard g(loop.answersLock);
      loop.answers.emplace_back(std::move(self), std::move(r));
    });
    if (ready) Write(std::move(now));
  }

  // Behind a trusted proxy the client is the last address it added.
  std::string ClientAddress(const http::request<http::string_body>& req) const {
    const auto& proxies = shared_.config.trustedProxies;
    if (proxies.empty() || std::find(proxies.begin(), proxies.end(), peer_) == proxies.end()) return peer_;
    const auto forwarded = req["X-Forwarded-For"];
    if (forwarded.empty()) return peer_;
    std::string_view list(forwarded.data(), forwarded.size());
    const size_t comma = list.rfind(',');
    std::string_view last = comma == std::string_view::npos ? list : list.substr(comma + 1);
    while (!last.empty() && last.front() == ' ') last.remove_prefix(1);
    while (!last.empty() && last.back() == ' ') last.remove_suffix(1);
    return last.empty() ? peer_ : std::string(last);
  }

  void Write(Reply r) {
    if (r.wire) {
      if (version_ == 11 && keepAlive_ && !loop_.stopping) {
        WriteReady(std::move(r.wire));
        return;
      }
      r.body = r.wire->substr(r.wire->find("\r\n\r\n") + 4);
    }
    res_ = {};
    res_.version(version_);
    res_.result(static_cast<http::status>(r.status));
    res_.set(http::field::content_type, r.contentType);
    if (!r.location.empty()) res_.set(http::field::location, r.location);
    for (const auto& [name, value] : r.headers) res_.set(name, value);
    res_.keep_alive(keepAlive_ && !loop_.stopping);
    res_.body() = std::move(r.body);
    res_.prepare_payload();
    since_ = loop_.now;
    http::async_write(socket_, res_, [self = shared_from_this()](beast::error_code ec, size_t) {
      self->busy_ = false;
      if (ec) return;
      if (!self->res_.keep_alive()) {
        self->socket_.shutdown(tcp::socket::shutdown_send, ec);
        return;
      }
      self->Read();
    });
  }

  // An answer made beforehand: written as it is, with nothing to serialise.
  void WriteReady(std::shared_ptr<const std::string> wire) {
    ready_ = std::move(wire);
    since_ = loop_.now;
    net::async_write(socket_, net::buffer(*ready_), [self = shared_from_this()](beast::error_code ec, size_t) {
      self->busy_ = false;
      self->ready_.reset();
      if (!ec) self->Read();
    });
  }

  void Close() {
    boost::system::error_code ec;
    socket_.shutdown(tcp::socket::shutdown_both, ec);
    socket_.close(ec);
  }

  Socket socket_;
  std::chrono::steady_clock::time_point since_;
  Loop& loop_;
  const Shared& shared_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  http::response<http::string_body> res_;
  std::shared_ptr<const std::string> ready_;
  std::string peer_;
  bool busy_ = false, keepAlive_ = true;
  unsigned version_ = 11;
};

void Sweep(Loop& loop, const Shared& shared) {
  loop.sweeper->expires_after(std::chrono::seconds(1));
  loop.sweeper->async_wait([&loop, &shared](beast::error_code ec) {
    if (ec || loop.stopping) return;
    loop.now = std::chrono::steady_clock::now();
    std::vector<Session*> open(loop.sessions.begin(), loop.sessions.end());
    for (Session* s : open) s->CloseIfStale(loop.now, std::chrono::seconds(shared.config.idleTimeoutSeconds));
    Sweep(loop, shared);
  });
}

void Accept(Loop& loop, const Shared& shared) {
  loop.acceptor->async_accept([&loop, &shared](beast::error_code ec, Socket socket) {
    if (ec) {
      if (ec == net::error::operation_aborted || loop.stopping) return;
      Log(LogLevel::warn, "accept: ", ec.message());
    } else {
      std::make_shared<Session>(std::move(socket), loop, shared)->Start();
    }
    if (!loop.stopping) Accept(loop, shared);
  });
}

}  // namespace

struct HttpServer::Impl {
  Shared shared;
  std::vector<std::unique_ptr<Loop>> loops;
};

HttpServer::HttpServer(Service& service, const ServerConfig& config)
    : impl_(std::make_unique<Impl>(Impl{Shared{service, config}, {}})) {}

HttpServer::~HttpServer() = default;

unsigned short HttpServer::Bind(const std::string& address, unsigned short port, unsigned loops) {
  const tcp::endpoint first(net::ip::make_address(address), port);
  unsigned short bound = port;
  for (unsigned i = 0; i < std::max(1u, loops); ++i) {
    auto loop = std::make_unique<Loop>();
    loop->acceptor.emplace(loop->context.get_executor());
    tcp::endpoint at(first.address(), bound);
    loop->acceptor->open(at.protocol());
    loop->acceptor->set_option(net::socket_base::reuse_address(true));
    int one = 1;
    ::setsockopt(loop->acceptor->native_handle(), SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    loop->acceptor->bind(at);
    loop->acceptor->listen(net::socket_base::max_listen_connections);
    bound = loop->acceptor->local_endpoint().port();
    impl_->loops.push_back(std::move(loop));
  }
  return bound;
}

void HttpServer::Run() {
  for (auto& loop : impl_->loops) {
    loop->guard.emplace(loop->context.get_executor());
    loop->sweeper.emplace(loop->context);
    Sweep(*loop, impl_->shared);
    Accept(*loop, impl_->shared);
  }
  Service& service = impl_->shared.service;
  auto run = [&service](Loop* loop) {
    tLoop = loop;
    // Posts taken in by one wake-up are committed after its last ready handler.
    service.JoinLoop([loop](std::function<void()> fn) { net::post(loop->context, std::move(fn)); });
    loop->context.run();
    service.LeaveLoop();
    tLoop = nullptr;
  };
  std::vector<std::thread> threads;
  for (size_t i = 1; i < impl_->loops.size(); ++i) threads.emplace_back(run, impl_->loops[i].get());
  run(impl_->loops[0].get());
  for (auto& t : threads) t.join();
}

void HttpServer::FlushAnswers() {
  for (auto& loop : impl_->loops) {
    Loop* l = loop.get();
    {
      std::lock_guard g(l->answersLock);
      if (l->answers.empty() || l->drainPosted) continue;
      l->drainPosted = true;
    }
    net::post(l->context, [l] {
      std::vector<std::pair<std::shared_ptr<Session>, Reply>> ready;
      {
        std::lock_guard g(l->answersLock);
        ready.swap(l->answers);
        l->drainPosted = false;
      }
      for (auto& [session, reply] : ready) session->Answer(std::move(reply));
    });
  }
}

void HttpServer::ServeUpgrades(UpgradeHandler& handler) { impl_->shared.upgrade = &handler; }

void HttpServer::Stop() {
  if (impl_->shared.upgrade) impl_->shared.upgrade->Stop();
  for (auto& loop : impl_->loops) {
    net::post(loop->context, [l = loop.get()] {
      l->stopping = true;
      boost::system::error_code ec;
      l->acceptor->close(ec);
      l->sweeper->cancel();
      // Copy first: closing may end a session, which leaves the set.
      std::vector<Session*> open(l->sessions.begin(), l->sessions.end());
      for (Session* s : open) s->CloseIfIdle();
      // A client that never reads its answer must not hold the stop forever.
      l->deadline.emplace(l->context, std::chrono::seconds(10));
      l->deadline->async_wait([l](beast::error_code ec) {
        if (!ec) l->context.stop();
      });
      l->EndIfDone();
    });
  }
}

}  // namespace zem::server
