// The HTTP client against a small loopback server that answers as it is told:
// form bodies go out encoded and in order, answers and failures come back
// through polling without blocking, and an endless answer is cut off.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <chrono>
#include <string>
#include <thread>

#include "platform/Http.h"

namespace {

// Accepts connections on a free loopback port and answers each with
// `reply(request)`; an empty reply closes without answering.
class LoopbackServer {
 public:
  explicit LoopbackServer(std::function<std::string(const std::string&)> reply) : reply_(std::move(reply)) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    listen(fd_, 8);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackServer() {
    stop_ = true;
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::string lastRequest;

 private:
  void Serve() {
    while (!stop_) {
      const int c = accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string req;
      char buf[4096];
      // Headers, then as much body as Content-Length says.
      while (req.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = read(c, buf, sizeof buf);
        if (n <= 0) break;
        req.append(buf, static_cast<size_t>(n));
      }
      const size_t cl = req.find("Content-Length: ");
      if (cl != std::string::npos) {
        const size_t want = std::stoul(req.substr(cl + 16)) + req.find("\r\n\r\n") + 4;
        while (req.size() < want) {
          const ssize_t n = read(c, buf, sizeof buf);
          if (n <= 0) break;
          req.append(buf, static_cast<size_t>(n));
        }
      }
      lastRequest = req;
      const std::string out = reply_(req);
      size_t sent = 0;
      while (sent < out.size()) {
        const ssize_t n = send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      close(c);
    }
  }
  std::function<std::string(const std::string&)> reply_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

std::string Answer(int code, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(code) + " X\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// Polls as a game step would, a few milliseconds apart, up to `seconds`.
bool WaitDone(platform::HttpRequest& r, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!r.IsDone()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace

TEST(Http, AFormGoesOutEncodedInOrderAndTheAnswerComesBackByPolling) {
  LoopbackServer server([](const std::string&) { return Answer(200, "Done"); });
  auto r = platform::Http::PostForm(server.Url("/PostScoreZR.php"),
                                    {{"table", "useZembrick"}, {"name", "Ana María;x&y=z"}, {"score", "1200"}});
  ASSERT_TRUE(WaitDone(*r, 5.0));
  EXPECT_EQ(r->Error(), "");
  EXPECT_EQ(r->Body(), "Done");
  EXPECT_EQ(r->StatusCode(), 200);
  EXPECT_NE(server.lastRequest.find("POST /PostScoreZR.php"), std::string::npos);
  EXPECT_NE(server.lastRequest.find("table=useZembrick&name=Ana%20Mar%C3%ADa%3Bx%26y%3Dz&score=1200"),
            std::string::npos)
      << server.lastRequest;
}

TEST(Http, FailuresEndTheRequestWithAnErrorAndNoBody) {
  LoopbackServer error([](const std::string&) { return Answer(500, "<html>broken</html>"); });
  LoopbackServer silent([](const std::string&) { return std::string(); });
  LoopbackServer endless([](const std::string&) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(platform::Http::kMaxBody + 10) + "\r\n\r\n" +
           std::string(platform::Http::kMaxBody + 10, 'x');
  });
  const struct {
    std::string url;
    std::string errorHas;
  } cases[] = {
      {error.Url("/x"), "HTTP 500"},
      {silent.Url("/x"), ""},  // closed without an answer: some transport error
      {endless.Url("/x"), "longer than"},
      {"http://127.0.0.1:1/nothing-listens", ""},
      {"file:///etc/passwd", ""},  // only the web's schemes
  };
  for (const auto& c : cases) {
    auto r = platform::Http::Get(c.url, 5.0);
    ASSERT_TRUE(WaitDone(*r, 10.0)) << c.url;
    EXPECT_NE(r->Error(), "") << c.url;
    EXPECT_NE(r->Error().find(c.errorHas), std::string::npos) << c.url << ": " << r->Error();
    EXPECT_EQ(r->Body(), "") << c.url;
  }
}

TEST(Http, ATransferRunsInTheBackgroundAndDroppingItsHandleCancelsIt) {
  std::atomic<bool> release{false};
  LoopbackServer slow([&](const std::string&) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return Answer(200, "late");
  });
  auto r = platform::Http::Get(slow.Url("/slow"), 5.0);
  EXPECT_FALSE(r->IsDone()) << "a query never waits for the answer";
  EXPECT_EQ(platform::Http::Running(), 1);
  r.reset();
  EXPECT_EQ(platform::Http::Running(), 0);
  release = true;
}
