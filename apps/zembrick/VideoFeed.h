#pragma once
// Carries what the player sees and hears into the video recorder, a frame at
// a time: the frame's sound from the sound tap, and the frames the recorder
// asks for, read back from GL without waiting (they reach the recorder a
// frame or two later). The windowed game and the offscreen autopilot use it
// alike; so does the recording benchmark.
#include <vector>

#include "engine/backends/GlFrameReader.h"
#include "engine/sound/SoundTap.h"
#include "platform/VideoRecorder.h"

class VideoFeed {
 public:
  VideoFeed(platform::VideoRecorder& recorder, engine::SoundTap& tap) : recorder_(recorder), tap_(tap) {
    sound_.reserve(4096);
  }
  // Once a frame, `seconds` after the previous one: hands on finished reads
  // and the frame's sound. True when this frame is to be captured.
  bool Step(double seconds);
  // After the frame was drawn into the bound framebuffer. A run that goes
  // faster than real time (`waitForEncoder`) waits for the encoder instead
  // of leaving the frame out.
  void Capture(int width, int height, bool waitForEncoder = false);
  // Hands on every read still in flight (before a recording's end).
  void Flush();

 private:
  platform::VideoRecorder& recorder_;
  engine::SoundTap& tap_;
  // Six: the encoder may fall a few frames behind on a busy machine before a frame is left out.
  engine::GlFrameReader reader_{6};
  std::vector<float> sound_;
  // The encoder reads the mapped buffer itself: no copy on this thread.
  engine::GlFrameReader::Sink sink_ = [this](const uint8_t* rgba, int w, int h, int stride,
                                             std::shared_ptr<std::atomic<bool>> released) {
    return recorder_.SubmitSharedFrame(rgba, w, h, stride, true, std::move(released));
  };
};
