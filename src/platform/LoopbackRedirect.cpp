/*
 * Accepts browser connections one at a time on a loopback port, gathers a request over several
 * calls of Poll() and keeps its query string once a GET for the expected path is complete. Open()
 * comes first, as it sets the path and port that Address() joins. Poll() goes from accept to read
 * to answer, holding its progress in client_ and buffer_ between calls. A closed, broken,
 * oversized or unrelated connection is dropped and listening goes on; after success the listener
 * closes, while query_ stays until the next Open().
 */
#include "platform/LoopbackRedirect.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {
const char* kPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Zembrick</title></head>"
    "<body style=\"font-family:sans-serif;text-align:center;padding-top:15vh;background:#1f3a5f;color:#fff\">"
    "<h1>You can go back to the game now.</h1><p>This page may be closed.</p></body></html>";

void Answer(int fd, const char* status, const std::string& body) {
  // Content-Length counts the body's bytes, so the empty 404 body gives 0 and the browser expects
  // nothing after the blank line.
  const std::string reply = std::string("HTTP/1.1 ") + status +
                            "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                            "Connection: close\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body;
  // The socket is non-blocking; a short page fits the send buffer.
  (void)!::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
}
}  // namespace

LoopbackRedirect::~LoopbackRedirect() { Close(); }

bool LoopbackRedirect::Open(const std::string& path, std::string* error) {
  // Opening again starts over: the old listener goes, and so does the result of an earlier login.
  Close();
  done_ = false;
  query_.clear();
  path_ = path;
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never reachable from another machine
  // Port 0 lets the kernel choose a free one; getsockname() below reads back which.
  a.sin_port = 0;
  socklen_t len = sizeof a;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(listener_, 4) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    // errno is read before Close(), whose own system calls may change it.
    if (error) *error = std::string("no local port for the login: ") + std::strerror(errno);
    Close();
    return false;
  }
  port_ = ntohs(a.sin_port);
  return true;
}

std::string LoopbackRedirect::Address() const { return "http://127.0.0.1:" + std::to_string(port_) + path_; }

void LoopbackRedirect::DropClient() {
  if (client_ >= 0) ::close(client_);
  client_ = -1;
  buffer_.clear();
}

bool LoopbackRedirect::Poll() {
  if (done_) return true;
  if (listener_ < 0) return false;
  if (client_ < 0) {
    client_ = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client_ < 0) return false;
  }
  char buf[2048];
  for (;;) {
    const ssize_t n = ::recv(client_, buf, sizeof buf, 0);
    if (n > 0) {
      buffer_.append(buf, static_cast<size_t>(n));
      // A request may grow to 16 KiB; beyond that the client is dropped, so buffer_ stays bounded.
      if (buffer_.size() > 16 * 1024) {
        DropClient();
        return false;
      }
      continue;
    }
    // EAGAIN means no more bytes for now: the client and its partial request stay for the next
    // call.
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      DropClient();
      return false;
    }
    break;
  }
  if (buffer_.find("\r\n\r\n") == std::string::npos) return false;
  // "GET /path?query HTTP/1.1"
  const size_t sp1 = buffer_.find(' '), sp2 = buffer_.find(' ', sp1 + 1);
  const std::string target =
      sp1 == std::string::npos || sp2 == std::string::npos ? std::string() : buffer_.substr(sp1 + 1, sp2 - sp1 - 1);
  // For "/cb?code=1", q is 3: the path is "/cb" and the query "code=1". Without a '?', q is npos
  // and the whole target is the path.
  const size_t q = target.find('?');
  if (buffer_.rfind("GET ", 0) != 0 || target.substr(0, q) != path_) {
    // A browser also asks for /favicon.ico: not the answer we wait for.
    Answer(client_, "404 Not Found", "");
    DropClient();
    return false;
  }
  query_ = q == std::string::npos ? std::string() : target.substr(q + 1);
  Answer(client_, "200 OK", kPage);
  DropClient();
  Close();
  done_ = true;
  return true;
}

void LoopbackRedirect::Close() {
  DropClient();
  if (listener_ >= 0) ::close(listener_);
  listener_ = -1;
}

}  // namespace platform
