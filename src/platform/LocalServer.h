#pragma once
// The game's own server on this machine, for a player who has configured
// none: when the default local address does not answer, the game starts
// zembrick-server there itself (its data beside the player's), and stops it
// when the game ends. The server binary is the one built beside the game.
#include <sys/types.h>
#include <string>

namespace platform {

class LocalServer {
 public:
  LocalServer() = default;
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  // True when an HTTP GET of `path` on 127.0.0.1:`port` answers within
  // `timeoutMs` (used once at start, never in a frame).
  static bool Responds(int port, const std::string& path, int timeoutMs);
  // zembrick-server beside this program, "" when there is none.
  static std::string BesideThisProgram();

  // Starts `exe --listen 127.0.0.1:PORT --data-dir DIR` (no shell), its log
  // in DIR/server.log, and waits up to `waitMs` for its health address.
  // False, with `error` set, when it could not start or did not answer.
  bool Start(const std::string& exe, int port, const std::string& dataDir, int waitMs, std::string* error);
  // SIGTERM, then SIGKILL if it has not ended within a few seconds.
  void Stop();
  bool Running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace platform
