#pragma once
// A service that takes over HTTP connections asking to become WebSocket
// connections at its path (the race rooms at /rooms). HttpServer hands over
// the socket with the upgrade request; the service answers the handshake.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <string>

namespace zem::server {

using LoopSocket = boost::asio::basic_stream_socket<boost::asio::ip::tcp, boost::asio::io_context::executor_type>;
using UpgradeRequest = boost::beast::http::request<boost::beast::http::string_body>;

class UpgradeHandler {
 public:
  virtual ~UpgradeHandler() = default;
  // The path it serves ("/rooms"); a query after it is allowed.
  virtual const std::string& Path() const = 0;
  // On the socket's loop: the connection is the handler's from now on.
  virtual void Take(LoopSocket socket, UpgradeRequest request) = 0;
  // From any thread: close every connection ("going away").
  virtual void Stop() = 0;
};

}  // namespace zem::server
