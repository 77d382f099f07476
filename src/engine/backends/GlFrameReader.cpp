/*
 * Reads drawn frames back some time after they were drawn, so the GPU need not be waited for at
 * once. Capture queues a copy into a free pixel buffer with a fence behind it, and a later
 * delivery maps the oldest copy for the sink. A slot goes from free to reading, then back to free,
 * or to kept while the sink's side still uses the mapped memory. order_ holds the reading slots,
 * oldest first, so frames reach the sink in capture order.
 */
#include "engine/backends/GlFrameReader.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace engine {

GlFrameReader::GlFrameReader(int buffers) : slots_(static_cast<size_t>(std::max(2, buffers))) {
  for (Slot& s : slots_) glGenBuffers(1, &s.pbo);
  order_.reserve(slots_.size());
}

GlFrameReader::~GlFrameReader() {
  for (Slot& s : slots_) {
    if (s.state == State::reading) glDeleteSync(static_cast<GLsync>(s.fence));
    // A kept frame is still being read on another thread; its reader always
    // lets go (the encoder finishes every frame it was given).
    for (int i = 0; s.state == State::kept && !s.released->load() && i < 5000; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (s.state == State::kept) {
      glBindBuffer(GL_PIXEL_PACK_BUFFER, s.pbo);
      glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    }
  }
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  for (Slot& s : slots_) glDeleteBuffers(1, &s.pbo);
}

void GlFrameReader::Reclaim() {
  for (Slot& s : slots_)
    if (s.state == State::kept && s.released->load()) {
      // Whoever holds the frame only sets the flag; the unmapping is done here, on the thread that
      // makes the GL calls.
      glBindBuffer(GL_PIXEL_PACK_BUFFER, s.pbo);
      glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
      glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
      s.released.reset();
      s.state = State::free;
    }
}

bool GlFrameReader::Capture(int width, int height, const Sink& sink, bool waitForBuffer) {
  if (width <= 0 || height <= 0) return false;
  Reclaim();
  auto freeSlot = [&] {
    return std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.state == State::free; });
  };
  auto it = freeSlot();
  if (it == slots_.end() && !order_.empty()) {
    // Makes room by finishing the oldest copy. The sink may keep that very buffer, so a free slot
    // is not certain and is searched for again.
    DeliverOldest(sink, true);
    Reclaim();
    it = freeSlot();
  }
  // The sink lets go of every buffer in the end; five seconds is a stuck one.
  for (int i = 0; waitForBuffer && it == slots_.end() && i < 5000; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Reclaim();
    it = freeSlot();
  }
  if (it == slots_.end()) return false;
  Slot& s = *it;
  const size_t bytes = static_cast<size_t>(width) * height * 4;
  glBindBuffer(GL_PIXEL_PACK_BUFFER, s.pbo);
  if (s.capacity < bytes) {
    // Storage only grows: after a 1920x1080 frame (8,294,400 bytes), a 1280x720 one (3,686,400)
    // reuses it.
    glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_READ);
    s.capacity = bytes;
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Into the buffer object: the call returns once the copy is queued.
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  s.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  s.width = width;
  s.height = height;
  s.state = State::reading;
  order_.push_back(static_cast<int>(it - slots_.begin()));
  return true;
}

bool GlFrameReader::DeliverOldest(const Sink& sink, bool wait) {
  if (order_.empty()) return false;
  Slot& s = slots_[static_cast<size_t>(order_.front())];
  auto fence = static_cast<GLsync>(s.fence);
  // The flush bit gets the fence submitted, so polling with a zero timeout can eventually succeed.
  // With wait set it blocks for up to one second, and on a timeout goes on to the mapping, which
  // itself waits for the copy.
  const GLenum r = glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, wait ? GLuint64(1'000'000'000) : 0);
  if (r == GL_TIMEOUT_EXPIRED && !wait) return false;
  glDeleteSync(fence);
  s.fence = nullptr;
  order_.erase(order_.begin());
  // Free unless the sink keeps it below. A failed wait, an empty sink or a failed mapping drops
  // the frame but still returns true, so Deliver moves on to the next.
  s.state = State::free;
  if (r == GL_WAIT_FAILED || !sink) return true;
  const size_t bytes = static_cast<size_t>(s.width) * s.height * 4;
  glBindBuffer(GL_PIXEL_PACK_BUFFER, s.pbo);
  if (const void* p = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT)) {
    s.released = std::make_shared<std::atomic<bool>>(false);
    if (sink(static_cast<const uint8_t*>(p), s.width, s.height, s.width * 4, s.released))
      s.state = State::kept;  // mapped until the taker lets go
    else
      glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
  }
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  return true;
}

void GlFrameReader::Deliver(const Sink& sink, bool wait) {
  // Without wait this stops at the first unfinished copy, so no later frame overtakes it.
  while (!order_.empty() && DeliverOldest(sink, wait)) {
  }
  Reclaim();
}

}  // namespace engine
