// The only file that instantiates Beast: it is slow to compile, so it stays in one place.
#include "HttpServer.h"

#include <sys/socket.h>

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <cerrno>
#include <charconv>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>

#include "Log.h"
#include "RequestHead.h"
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

// Plain requests (RequestHead) are read from the buffer up to this head size;
// Beast's parser, which takes longer ones, refuses heads over 8 KiB.
constexpr size_t kPlainHead = 4 * 1024;
constexpr size_t kReadBytes = 2 * 1024;

// The bytes Beast's serializer writes for an answer with no headers of its
// own on a keep-alive HTTP/1.1 connection, written here without it. False for
// answers that go through Beast (extra headers, statuses without a body).
bool AppendPlain(const Reply& r, std::string& out) {
  if (r.wire) {
    out += *r.wire;
    return true;
  }
  if (!r.headers.empty() || r.contentType.empty() || r.status < 200 || r.status > 999 || r.status == 204 ||
      r.status == 304)
    return false;
  char number[24];
  const auto reason = http::obsolete_reason(static_cast<http::status>(r.status));
  out += "HTTP/1.1 ";
  out.append(number, std::to_chars(number, number + sizeof number, r.status).ptr);
  out += ' ';
  out.append(reason.data(), reason.size());
  out += "\r\nContent-Type: ";
  out += r.contentType;
  if (!r.location.empty()) {
    out += "\r\nLocation: ";
    out += r.location;
  }
  out += "\r\nContent-Length: ";
  out.append(number, std::to_chars(number, number + sizeof number, r.body.size()).ptr);
  out += "\r\n\r\n";
  out += r.body;
  return true;
}

// A reply made fresh without an allocation: every field back to its default.
void Renew(Reply& r) {
  static const Reply fresh;
  r.status = fresh.status;
  r.contentType.assign(fresh.contentType);
  r.body.clear();
  r.location.clear();
  r.headers.clear();
  r.wire.reset();
}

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
    request_.peer = peer_;
  }
  ~Session() {
    loop_.sessions.erase(this);
    loop_.EndIfDone();
  }

  void Start() { Read(); }
  // An answer from the writer: after the answers of the requests before it.
  void Answer(Reply r) {
    // Given while its request is still being handled, or while earlier
    // answers are on their way: written after them.
    if (flushing_ || handling_) {
      deferred_ = std::move(r);
      return;
    }
    Write(std::move(r));
  }
  // Stop: an idle connection is closed now, a busy one after its answer.
  void CloseIfIdle() {
    if (!busy_) Close();
  }
  // The sweep: a request must arrive whole, and an answer be taken, within the idle time.
  void CloseIfStale(std::chrono::steady_clock::time_point now, std::chrono::seconds idle) {
    if (now - since_ > (busy_ ? 2 * idle : idle)) Close();
  }

 private:
  // The next request: a plain one is answered from the buffer, anything else
  // goes to Beast with the bytes already read.
  void Read() {
    since_ = loop_.now;
    Serve();
  }

  // Answers every plain request read so far (clients may send several before
  // reading), then sends all their answers in one go.
  void Serve() {
    for (;;) {
      // While stopping, answers carry "Connection: close": Beast writes them.
      if (loop_.stopping) return Flush(Then::beast);
      const auto data = buffer_.data();
      const std::string_view in(static_cast<const char*>(data.data()), data.size());
      switch (ParseRequestHead(in, kPlainHead, head_)) {
        case HeadParse::more:
          return Flush(Then::read);
        case HeadParse::other:
          return Flush(Then::beast);
        case HeadParse::done:
          break;
      }
      // Beast answers a body over the limit (413).
      if (head_.contentLength > shared_.service.BodyLimit(head_.target)) return Flush(Then::beast);
      const size_t size = head_.headBytes + static_cast<size_t>(head_.contentLength);
      if (in.size() < size) return Flush(Then::read);
      Request& rq = request_;
      rq.method = head_.method;
      rq.target = head_.target;
      rq.contentType = head_.contentType;
      rq.body = in.substr(head_.headBytes, size - head_.headBytes);
      rq.authorization = head_.authorization;
      rq.acceptEncoding = head_.acceptEncoding;
      rq.ifNoneMatch = head_.ifNoneMatch;
      rq.peer.assign(ClientAddress(head_.forwardedFor));
      if (shared_.config.logRequests) Log(LogLevel::info, peer_, " ", rq.method, " ", rq.target);
      keepAlive_ = true;
      version_ = 11;
      Renew(reply_);
      // Held for the writer until it answers (Later hands it over).
      self_ = shared_from_this();
      handling_ = true;
      const bool ready = shared_.service.Handle(rq, reply_, Later{this});
      handling_ = false;
      buffer_.consume(size);
      since_ = loop_.now;
      if (!ready) {
        busy_ = true;
        return Flush(Then::wait);
      }
      self_.reset();
      if (!AppendPlain(reply_, out_)) {
        deferred_ = std::move(reply_);
        return Flush(Then::reply);
      }
    }
  }

  // What to do once the answers gathered so far are sent.
  enum class Then { read, beast, reply, wait };

  // One send for all; only a full socket waits for Asio.
  void Flush(Then then) {
    then_ = then;
    if (out_.empty()) return Continue();
    const ssize_t n = ::send(socket_.native_handle(), out_.data(), out_.size(), MSG_NOSIGNAL);
    if (n == static_cast<ssize_t>(out_.size())) {
      out_.clear();
      return Continue();
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return;
    const size_t sent = n > 0 ? static_cast<size_t>(n) : 0;
    flushing_ = busy_ = true;
    since_ = loop_.now;
    net::async_write(socket_, net::buffer(out_.data() + sent, out_.size() - sent),
                     [self = shared_from_this()](beast::error_code ec, size_t) {
                       self->flushing_ = false;
                       self->out_.clear();
                       if (!ec) self->Continue();
                     });
  }

  void Continue() {
    switch (then_) {
      case Then::read:
        busy_ = false;
        // Asio tries a read at once, which right after an answer mostly finds
        // nothing; after the other connections' turns the next request is
        // mostly there, and the read takes it without a wait in epoll.
        net::post(socket_.get_executor(), [self = shared_from_this()] { self->ReadMore(); });
        return;
      case Then::beast:
        busy_ = false;
        return ReadBeast();
      case Then::reply:
      case Then::wait:
        // The writer's answer to a waiting request may not have come yet: Answer writes it then.
        if (deferred_) {
          Reply r = std::move(*deferred_);
          deferred_.reset();
          busy_ = true;
          Write(std::move(r));
        }
        return;
    }
  }

  void ReadMore() {
    if (loop_.stopping) return ReadBeast();
    const size_t room = std::clamp<size_t>(buffer_.capacity() - buffer_.size(), kReadBytes, 64 * 1024);
    socket_.async_read_some(buffer_.prepare(room), [self = shared_from_this()](beast::error_code ec, size_t n) {
      // Closed or reset: a request cut short gets no answer, as with Beast.
      if (ec) return;
      self->buffer_.commit(n);
      self->Serve();
    });
  }

  // An answer given later, for both readers (Later and the Beast path's
  // lambda). On the connection's own loop (a post it committed itself) it is
  // written at once; on a writer thread it waits for FlushAnswers, which
  // wakes this connection's loop once for the whole batch. The reference
  // moves along so the connection always dies on its own loop.
  static void Deliver(std::shared_ptr<Session> self, Reply r) {
    Loop& loop = self->loop_;
    if (tLoop == &loop) {
      self->Answer(std::move(r));
      return;
    }
    std::lock_guard g(loop.answersLock);
    loop.answers.emplace_back(std::move(self), std::move(r));
  }
  // The plain path's callback: a pointer alone, so that std::function keeps
  // it without an allocation; the session holds itself in self_ meanwhile.
  struct Later {
    Session* session;
    void operator()(Reply r) const { Deliver(std::move(session->self_), std::move(r)); }
  };

  void ReadBeast() {
    // Stopping: a connection with nothing more to answer is closed, as the
    // idle ones were at the stop itself.
    if (loop_.stopping && buffer_.size() == 0) return Close();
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
    const auto forwarded = req["X-Forwarded-For"];
    in.peer = std::string(ClientAddress(std::string_view(forwarded.data(), forwarded.size())));
    const auto encoding = req[http::field::accept_encoding];
    const auto etags = req[http::field::if_none_match];
    in.acceptEncoding = std::string_view(encoding.data(), encoding.size());
    in.ifNoneMatch = std::string_view(etags.data(), etags.size());
    if (shared_.config.logRequests) Log(LogLevel::info, peer_, " ", in.method, " ", in.target);
    Reply now;
    const bool ready = shared_.service.Handle(
        in, now, [self = shared_from_this()](Reply r) mutable { Deliver(std::move(self), std::move(r)); });
    if (ready) Write(std::move(now));
  }

  // Behind a trusted proxy the client is the last address it added.
  std::string_view ClientAddress(std::string_view list) const {
    const auto& proxies = shared_.config.trustedProxies;
    if (proxies.empty() || std::find(proxies.begin(), proxies.end(), peer_) == proxies.end()) return peer_;
    if (list.empty()) return peer_;
    const size_t comma = list.rfind(',');
    std::string_view last = comma == std::string_view::npos ? list : list.substr(comma + 1);
    while (!last.empty() && last.front() == ' ') last.remove_prefix(1);
    while (!last.empty() && last.back() == ' ') last.remove_suffix(1);
    return last.empty() ? std::string_view(peer_) : last;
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
  // The plain path's state, kept between requests so that none allocates.
  RequestHead head_;
  Request request_;
  Reply reply_;
  std::string out_;                // answers not sent yet
  std::optional<Reply> deferred_;  // an answer that goes after out_, through Write
  std::shared_ptr<Session> self_;  // while the writer holds a request
  Then then_ = Then::read;
  bool flushing_ = false, handling_ = false;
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
