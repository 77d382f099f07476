#pragma once
// Reads frames back from the GL framebuffer without waiting for them: each
// capture goes into a free one of a few pixel buffer objects with a fence,
// and is handed on a frame later, once its fence has passed. The one who
// takes a frame may keep its buffer mapped and read it from another thread
// until it sets the frame's `released` flag, so no copy is made on the main
// thread. The software renderer and a GPU take the same path.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class GlFrameReader {
 public:
  // rgba: the first row is the bottom one (GL's order); strideBytes = width * 4.
  // Returns true when it keeps the pixels until it sets `released`.
  using Sink = std::function<bool(const uint8_t* rgba, int width, int height, int strideBytes,
                                  std::shared_ptr<std::atomic<bool>> released)>;

  explicit GlFrameReader(int buffers = 3);
  ~GlFrameReader();  // needs the context that made it current; waits for kept frames
  GlFrameReader(const GlFrameReader&) = delete;
  GlFrameReader& operator=(const GlFrameReader&) = delete;

  // Starts reading the bound framebuffer's width x height pixels. False when
  // every buffer is still kept by the sink (the frame is not read), unless
  // `waitForBuffer`: then it waits for one (runs that outpace real time).
  bool Capture(int width, int height, const Sink& sink, bool waitForBuffer = false);
  // Hands on every finished read, oldest first; with `wait`, all of them.
  void Deliver(const Sink& sink, bool wait = false);
  int reading() const { return static_cast<int>(order_.size()); }

 private:
  enum class State { free, reading, kept };
  struct Slot {
    unsigned pbo = 0;
    void* fence = nullptr;
    int width = 0, height = 0;
    size_t capacity = 0;
    State state = State::free;
    std::shared_ptr<std::atomic<bool>> released;
  };
  bool DeliverOldest(const Sink& sink, bool wait);
  void Reclaim();  // unmaps the kept buffers whose frames were released
  std::vector<Slot> slots_;
  std::vector<int> order_;  // reading slots, oldest first
};

}  // namespace engine
