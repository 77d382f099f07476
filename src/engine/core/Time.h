#pragma once
// Game time of the current world. Inside physics-step callbacks deltaTime is
// the fixed step; elsewhere it is the frame time times the time scale.
#include <cstdint>

namespace engine {

struct TimeState {
  double time = 0.0;          // scaled seconds since the world started
  double unscaledTime = 0.0;  // real (driver) seconds since the world started
  double fixedTime = 0.0;     // scaled seconds simulated by physics steps
  float deltaTime = 0.0f;
  float unscaledDeltaTime = 0.0f;
  float timeScale = 1.0f;
  float fixedDeltaTime = 0.02f;
  // A frame longer than this is cut, so a stall does not spiral into
  // hundreds of physics steps (0.1 s: at most 5 steps of 0.02 s).
  float maximumDeltaTime = 0.1f;
  // Wall-clock length of the last frame as the driver measured it, even
  // when the frames are given a fixed length (0: not measured, headless).
  float realDeltaTime = 0.0f;
  int64_t frameCount = 0;
  int64_t fixedStepCount = 0;
  bool inFixedStep = false;
};

// Static view of the current world's time, for game code.
class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static float realDeltaTime();
  static void SetRealDeltaTime(float seconds);
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);
  static float time();
  static float unscaledTime();
  static float timeScale();
  static void SetTimeScale(float scale);
  static int64_t frameCount();
  static TimeState& State();
};

}  // namespace engine
