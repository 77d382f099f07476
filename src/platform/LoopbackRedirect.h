#pragma once
// The return address of a native app's browser login: a one-shot HTTP
// listener on 127.0.0.1 with a port the kernel picks. It takes one request
// for its path, answers the browser with a short page and closes; Poll()
// never blocks, so the game's frames go on while the player logs in.
#include <string>

namespace platform {

class LoopbackRedirect {
 public:
  LoopbackRedirect() = default;
  ~LoopbackRedirect();
  LoopbackRedirect(const LoopbackRedirect&) = delete;
  LoopbackRedirect& operator=(const LoopbackRedirect&) = delete;

  // Starts listening; false, with `error`, when no port could be had.
  bool Open(const std::string& path, std::string* error);
  int Port() const { return port_; }
  // "http://127.0.0.1:PORT/path".
  std::string Address() const;
  // True once the request for the path has come (the listener is closed then).
  bool Poll();
  // The query of that request ("code=...&state=...").
  const std::string& Query() const { return query_; }
  void Close();

 private:
  void DropClient();
  int listener_ = -1, client_ = -1, port_ = 0;
  std::string path_, buffer_, query_;
  bool done_ = false;
};

}  // namespace platform
