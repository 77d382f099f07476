#pragma once
// The sockets: HTTP/1.1 with keep-alive on one event loop per thread, each
// loop with its own listening socket on the shared port (SO_REUSEPORT), so the
// kernel spreads connections and the loops share nothing but the Service.
// WebSocket upgrades at a handler's path (the race rooms) go to that handler.
#include <memory>
#include <string>

#include "Config.h"
#include "Service.h"

namespace zem::server {

class UpgradeHandler;

class HttpServer {
 public:
  HttpServer(Service& service, const ServerConfig& config);
  ~HttpServer();
  // Opens the listening sockets; returns the port (useful with port 0).
  unsigned short Bind(const std::string& address, unsigned short port, unsigned loops);
  // Runs the loops on this thread and loops - 1 more; returns after Stop()
  // once every answer in flight has been written.
  void Run();
  // From any thread: stop accepting, finish requests in flight, close idle connections.
  void Stop();
  // From the writer: answers given since the last call go to their loops, one
  // hand-over per loop rather than one per answer.
  void FlushAnswers();
  // Before Run: WebSocket upgrades at the handler's path go to it; Stop stops it too.
  void ServeUpgrades(UpgradeHandler& handler);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zem::server
