#pragma once
// One message from the server as it goes on the wire: its WebSocket frame
// header (server frames are not masked), then the protocol bytes. It is
// framed once and the same bytes go to every receiver; copies share them
// (an atomic count). The buffers come back to a pool of the thread that
// lets go of them last, so relaying a live-view frame allocates nothing.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace zem::server::rooms {

class Message {
 public:
  enum Opcode : uint8_t { binary = 0x2, close = 0x8, ping = 0x9, pong = 0xA };

  Message() = default;
  // A frame for `size` protocol bytes, to be filled through Data() before
  // it is shared.
  static Message Make(size_t size, Opcode opcode = binary);
  static Message Of(std::string_view bytes, Opcode opcode = binary);

  Message(const Message& other) noexcept;
  Message(Message&& other) noexcept : b_(other.b_) { other.b_ = nullptr; }
  Message& operator=(Message other) noexcept {
    std::swap(b_, other.b_);
    return *this;
  }
  ~Message();

  explicit operator bool() const { return b_ != nullptr; }
  char* Data();
  // The protocol bytes, without the frame header.
  std::string_view Body() const;
  // The whole frame, header first: what is written to the socket.
  std::string_view Wire() const;

  // Buffers kept for reuse by the calling thread (for the tests and the benchmark).
  static size_t PooledOnThisThread();

  struct Block;

 private:
  explicit Message(Block* b) : b_(b) {}
  Block* b_ = nullptr;
};

}  // namespace zem::server::rooms
