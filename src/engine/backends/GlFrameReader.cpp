#include "engine/backends/GlFrameReader.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace engine {

GlFrameReader::GlFrameReader(int buffers) : slots_(static_cast<size_t>(std::max(2, buffers))) {
  for (Slot& s : slots_) glGenBuffers(1, &s.pbo);
}

GlFrameReader::~GlFrameReader() {
  Discard();
  for (Slot& s : slots_) glDeleteBuffers(1, &s.pbo);
}

void GlFrameReader::Capture(int width, int height, const Sink& sink) {
  if (width <= 0 || height <= 0) return;
  if (count_ == static_cast<int>(slots_.size())) DeliverOldest(sink, true);
  Slot& s = slots_[static_cast<size_t>((head_ + count_) % static_cast<int>(slots_.size()))];
  const size_t bytes = static_cast<size_t>(width) * height * 4;
  glBindBuffer(GL_PIXEL_PACK_BUFFER, s.pbo);
  if (s.capacity < bytes) {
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
  ++count_;
}

bool GlFrameReader::DeliverOldest(const Sink& sink, bool wait) {
  if (count_ == 0) return false;
  Slot& s = slots_[static_cast<size_t>(head_)];
  auto fence = static_cast<GLsync>(s.fence);
  const GLenum r = glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, wait ? GLuint64(1'000'000'000) : 0);
  if (r == GL_TIMEOUT_EXPIRED && !wait) return false;
  glDeleteSync(fence);
  s.fence = nullptr;
  if (r != GL_WAIT_FAILED && sink) {
    const size_t bytes = static_cast<size_t>(s.width) * s.height * 4;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, s.pbo);
    if (const void* p = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT)) {
      sink(static_cast<const uint8_t*>(p), s.width, s.height, s.width * 4);
      glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  }
  head_ = (head_ + 1) % static_cast<int>(slots_.size());
  --count_;
  return true;
}

void GlFrameReader::Deliver(const Sink& sink, bool wait) {
  while (count_ > 0 && DeliverOldest(sink, wait)) {
  }
}

void GlFrameReader::Discard() {
  while (count_ > 0) {
    Slot& s = slots_[static_cast<size_t>(head_)];
    glDeleteSync(static_cast<GLsync>(s.fence));
    s.fence = nullptr;
    head_ = (head_ + 1) % static_cast<int>(slots_.size());
    --count_;
  }
}

}  // namespace engine
