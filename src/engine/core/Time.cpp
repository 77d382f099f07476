/*
 * Reads and changes the time record of the current world, or a static one when there is none.
 * During a physics step deltaTime and time switch to the fixed values, so the same game code works
 * in both phases.
 */
#include "engine/core/Time.h"

#include "engine/core/World.h"

namespace engine {

TimeState& Time::State() {
  static TimeState fallback;  // used only when no world exists
  World* w = World::Current();
  return w ? w->time() : fallback;
}

float Time::deltaTime() { return State().inFixedStep ? State().fixedDeltaTime : State().deltaTime; }
float Time::unscaledDeltaTime() { return State().unscaledDeltaTime; }
float Time::realDeltaTime() { return State().realDeltaTime; }
void Time::SetRealDeltaTime(float seconds) { State().realDeltaTime = seconds; }
float Time::fixedDeltaTime() { return State().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float seconds) {
  // Zero, negative and NaN steps are ignored and the old step stays.
  if (seconds > 0.0f) State().fixedDeltaTime = seconds;
}
float Time::time() {
  const TimeState& s = State();
  return static_cast<float>(s.inFixedStep ? s.fixedTime : s.time);
}
float Time::unscaledTime() { return static_cast<float>(State().unscaledTime); }
float Time::timeScale() { return State().timeScale; }
// A negative scale becomes 0, so scaled time can stop but not run backwards.
void Time::SetTimeScale(float scale) { State().timeScale = scale < 0.0f ? 0.0f : scale; }
int64_t Time::frameCount() { return State().frameCount; }

}  // namespace engine
