#pragma once
// Reads frames back from the GL framebuffer without waiting for them: each
// capture goes into the next of a few pixel buffer objects with a fence, and
// is handed on a frame or two later, once its fence has passed. The software
// renderer and a GPU take the same path.
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class GlFrameReader {
 public:
  // rgba: the first row is the bottom one (GL's order); strideBytes = width * 4.
  using Sink = std::function<void(const uint8_t* rgba, int width, int height, int strideBytes)>;

  explicit GlFrameReader(int buffers = 3);
  ~GlFrameReader();  // needs the context that made it current
  GlFrameReader(const GlFrameReader&) = delete;
  GlFrameReader& operator=(const GlFrameReader&) = delete;

  // Starts reading the bound framebuffer's width x height pixels. When every
  // buffer is still in flight, the oldest is handed to `sink` first.
  void Capture(int width, int height, const Sink& sink);
  // Hands on every finished read, oldest first; with `wait`, all of them.
  void Deliver(const Sink& sink, bool wait = false);
  // Drops the reads in flight (a recording stopped).
  void Discard();
  int inFlight() const { return count_; }

 private:
  struct Slot {
    unsigned pbo = 0;
    void* fence = nullptr;
    int width = 0, height = 0;
    size_t capacity = 0;
  };
  bool DeliverOldest(const Sink& sink, bool wait);
  std::vector<Slot> slots_;
  int head_ = 0;  // oldest in flight
  int count_ = 0;
};

}  // namespace engine
