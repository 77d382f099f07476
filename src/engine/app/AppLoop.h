#pragma once
// The app loop: a driver supplies frames (time and input) and shows them;
// the loop steps the world in between. Headless runs use HeadlessDriver; the
// windowed driver (SDL) implements the same seam in the backends.
#include <cstdint>
#include <functional>

#include "engine/core/World.h"

namespace engine {

class FrameDriver {
 public:
  virtual ~FrameDriver() = default;
  // Starts a frame: feeds the frame's input and says how long it lasted in
  // real seconds. False ends the loop (window closed).
  virtual bool BeginFrame(float& frameSeconds) = 0;
  // Shows the stepped frame (render, swap). Headless does nothing.
  virtual void EndFrame(World& world) = 0;
};

// Fixed frame time, never sleeps: runs as fast as the machine allows.
class HeadlessDriver : public FrameDriver {
 public:
  explicit HeadlessDriver(float frameSeconds = 1.0f / 60.0f) : frameSeconds_(frameSeconds) {}
  bool BeginFrame(float& frameSeconds) override;
  void EndFrame(World&) override {}
  // Called at the start of each frame with the frame number, after the input
  // edges were cleared: the place to feed scripted input.
  std::function<void(int64_t frame)> onInput;

 private:
  float frameSeconds_;
  int64_t frame_ = 0;
};

struct RunLimits {
  int64_t maxFrames = -1;        // < 0: no limit
  double maxRealSeconds = -1.0;  // driver seconds (unscaled); < 0: no limit
};

struct RunResult {
  int64_t frames = 0;
  double realSeconds = 0.0;  // driver seconds
  bool quitRequested = false;
};

class AppLoop {
 public:
  AppLoop(World& world, FrameDriver& driver) : world_(world), driver_(driver) {}
  // Runs until the driver stops, RequestQuit is called or a limit is hit.
  RunResult Run(const RunLimits& limits);
  // Asks the running loop to stop after the current frame.
  static void RequestQuit();
  static bool QuitRequested();
  // Called after every frame, after EndFrame.
  std::function<void(World&)> afterFrame;

 private:
  World& world_;
  FrameDriver& driver_;
};

}  // namespace engine
