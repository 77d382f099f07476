/*
 * Steps the world once per driver frame, checking the limits before a frame starts and a quit
 * request only after afterFrame, so the frame that asks to quit is still shown and counted.
 */
#include "engine/app/AppLoop.h"

#include "engine/core/Input.h"

namespace engine {
namespace {
bool gQuit = false;
}

bool HeadlessDriver::BeginFrame(float& frameSeconds) {
  Input::BeginFrame();
  if (onInput) onInput(frame_);
  ++frame_;
  frameSeconds = frameSeconds_;
  return true;
}

void AppLoop::RequestQuit() { gQuit = true; }
bool AppLoop::QuitRequested() { return gQuit; }

RunResult AppLoop::Run(const RunLimits& limits) {
  // Clears a request left by an earlier run; one made just before Run is lost too.
  gQuit = false;
  RunResult r;
  while (true) {
    if (limits.maxFrames >= 0 && r.frames >= limits.maxFrames) break;
    // A small tolerance so 60 frames of 1/60 s make exactly one second.
    if (limits.maxRealSeconds >= 0.0 && r.realSeconds + 1e-9 >= limits.maxRealSeconds) break;
    float dt = 0.0f;
    if (!driver_.BeginFrame(dt)) break;
    world_.Step(dt);
    driver_.EndFrame(world_);
    ++r.frames;
    r.realSeconds += dt;
    if (afterFrame) afterFrame(world_);
    if (gQuit) {
      r.quitRequested = true;
      break;
    }
  }
  return r;
}

}  // namespace engine
