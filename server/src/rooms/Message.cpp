#include "rooms/Message.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace zem::server::rooms {

namespace {
// The longest header of a frame the server sends (a 64-bit length).
constexpr size_t kHead = 10;
// Blocks up to this size are kept for reuse (a live-view frame and its
// header fit); larger ones, rare avatars, go back to the heap.
constexpr size_t kPooledBytes = 8192;
// Per thread: enough for every frame in flight on a busy loop.
constexpr size_t kPoolMax = 1024;
}  // namespace

struct Message::Block {
  std::atomic<uint32_t> refs{1};
  uint32_t begin = 0, end = 0;  // the frame in bytes
  size_t capacity = 0;
  std::unique_ptr<char[]> bytes;
};

namespace {
// Set when the thread's pool is gone: a message let go later (at thread
// exit) is freed, not pooled.
thread_local bool poolGone = false;
struct Pool {
  std::vector<Message::Block*> free;
  ~Pool() {
    poolGone = true;
    for (auto* b : free) delete b;
    free.clear();
  }
};
thread_local Pool pool;
}  // namespace

Message Message::Make(size_t size, Opcode opcode) {
  const size_t need = kHead + size;
  Block* b = nullptr;
  if (need <= kPooledBytes && !poolGone && !pool.free.empty()) {
    b = pool.free.back();
    pool.free.pop_back();
    b->refs.store(1, std::memory_order_relaxed);
  } else {
    b = new Block;
    b->capacity = need <= kPooledBytes ? kPooledBytes : need;
    b->bytes.reset(new char[b->capacity]);
  }
  // The header sits right before the body, so the frame is one run of bytes.
  size_t head = 2;
  uint8_t lengthCode = uint8_t(size);
  if (size >= 65536) {
    head = 10;
    lengthCode = 127;
  } else if (size >= 126) {
    head = 4;
    lengthCode = 126;
  }
  char* at = b->bytes.get() + kHead - head;
  at[0] = char(0x80 | opcode);  // a whole message in one frame
  at[1] = char(lengthCode);
  if (head == 4) {
    at[2] = char(size >> 8);
    at[3] = char(size);
  } else if (head == 10) {
    for (int i = 0; i < 8; ++i) at[2 + i] = char(uint64_t(size) >> (8 * (7 - i)));
  }
  b->begin = uint32_t(kHead - head);
  b->end = uint32_t(kHead + size);
  return Message(b);
}

Message Message::Of(std::string_view bytes, Opcode opcode) {
  Message m = Make(bytes.size(), opcode);
  if (!bytes.empty()) std::memcpy(m.Data(), bytes.data(), bytes.size());
  return m;
}

Message::Message(const Message& other) noexcept : b_(other.b_) {
  if (b_) b_->refs.fetch_add(1, std::memory_order_relaxed);
}

Message::~Message() {
  if (!b_ || b_->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  if (b_->capacity == kPooledBytes && !poolGone && pool.free.size() < kPoolMax)
    pool.free.push_back(b_);
  else
    delete b_;
}

char* Message::Data() { return b_->bytes.get() + kHead; }

std::string_view Message::Body() const { return {b_->bytes.get() + kHead, b_->end - kHead}; }

std::string_view Message::Wire() const { return {b_->bytes.get() + b_->begin, b_->end - b_->begin}; }

size_t Message::PooledOnThisThread() { return pool.free.size(); }

}  // namespace zem::server::rooms
