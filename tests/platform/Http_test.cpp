// The HTTP client against a small loopback server that answers as it is told:
// form bodies go out encoded and in order, answers and failures come back
// through polling without blocking, and an endless answer is cut off.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/Http.h"
#include "support/LoopbackHttp.h"

using test_support::LoopbackServer;

namespace {

// Content-Length is counted from the body, so Answer(200, "Done") announces 4 bytes. The reason
// phrase is a bare X, as only the code matters here.
std::string Answer(int code, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(code) + " X\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// Polls as a game step would, a few milliseconds apart, up to `seconds`.
bool WaitDone(platform::HttpRequest& r, double seconds) {
  // The steady clock keeps the deadline right even if the system time is changed during the wait.
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!r.IsDone()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace

TEST(Http, AFormGoesOutEncodedInOrderAndTheAnswerComesBackByPolling) {
  // Offline mode is set through a static call, so each test sets it and does not depend on what
  // ran before.
  platform::Http::SetOffline(false);
  LoopbackServer server([](const std::string&) { return Answer(200, "Done"); });
  auto r = platform::Http::PostForm(server.Url("/PostScoreZR.php"),
                                    {{"table", "useZembrick"}, {"name", "Ana María;x&y=z"}, {"score", "1200"}});
  ASSERT_TRUE(WaitDone(*r, 5.0));
  EXPECT_EQ(r->Error(), "");
  EXPECT_EQ(r->Body(), "Done");
  EXPECT_EQ(r->StatusCode(), 200);
  EXPECT_NE(server.LastRequest().find("POST /PostScoreZR.php"), std::string::npos);
  // The name shows the encoding: a space becomes %20 and not a plus, í becomes its two UTF-8 bytes
  // %C3%AD, and ; & = inside a value are escaped so that they cannot split the form.
  EXPECT_NE(server.LastRequest().find("table=useZembrick&name=Ana%20Mar%C3%ADa%3Bx%26y%3Dz&score=1200"),
            std::string::npos)
      << server.LastRequest();
}

TEST(Http, FailuresEndTheRequestWithAnErrorAndNoBody) {
  platform::Http::SetOffline(false);
  LoopbackServer error([](const std::string&) { return Answer(500, "<html>broken</html>"); });
  LoopbackServer silent([](const std::string&) { return std::string(); });
  // Announces and sends ten bytes more than kMaxBody, just enough to cross the limit.
  LoopbackServer endless([](const std::string&) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(platform::Http::kMaxBody + 10) + "\r\n\r\n" +
           std::string(platform::Http::kMaxBody + 10, 'x');
  });
  const struct {
    std::string url;
    std::string errorHas;
  } cases[] = {
      {error.Url("/x"), "HTTP 500"},      {silent.Url("/x"), ""},  // closed without an answer: some transport error
      {endless.Url("/x"), "longer than"}, {"http://127.0.0.1:1/nothing-listens", ""},
      {"file:///etc/passwd", ""},  // only the web's schemes
  };
  for (const auto& c : cases) {
    auto r = platform::Http::Get(c.url, 5.0);
    ASSERT_TRUE(WaitDone(*r, 10.0)) << c.url;
    EXPECT_NE(r->Error(), "") << c.url;
    // An empty errorHas is found in any string, so for those cases only the check above that there
    // is an error counts.
    EXPECT_NE(r->Error().find(c.errorHas), std::string::npos) << c.url << ": " << r->Error();
    // The 500 answer did carry HTML, yet none of it may show up as a body.
    EXPECT_EQ(r->Body(), "") << c.url;
  }
}

TEST(Http, ATransferRunsInTheBackgroundAndDroppingItsHandleCancelsIt) {
  platform::Http::SetOffline(false);
  // While this is false the server's handler stays in its loop, so the transfer cannot finish
  // before the checks below.
  std::atomic<bool> release{false};
  LoopbackServer slow([&](const std::string&) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return Answer(200, "late");
  });
  auto r = platform::Http::Get(slow.Url("/slow"), 5.0);
  EXPECT_FALSE(r->IsDone()) << "a query never waits for the answer";
  EXPECT_EQ(platform::Http::Running(), 1);
  // The server is still holding its answer here, so the count can only fall to 0 by cancelling.
  r.reset();
  EXPECT_EQ(platform::Http::Running(), 0);
  // Ends the handler's loop, which would otherwise go on for good. The handler refers to
  // `release`, which is declared before the server and so outlives it.
  release = true;
}
