#pragma once
// Critically damped spring smoothing: moves `current` towards `target` so it
// arrives in about `smoothTime` seconds without overshoot, keeping its
// velocity between calls. No speed limit.
#include <algorithm>

#include "engine/core/Math.h"

namespace camera_smooth {

inline float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  // 1e-4 s keeps the spring finite when a caller asks for an instant follow.
  smoothTime = std::max(0.0001f, smoothTime);
  if (dt <= 0.0f) return current;
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  // Polynomial fit of exp(-x), good to 0.1 % over the range a frame gives.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  if ((target - current > 0.0f) == (out > target)) {
    out = target;
    velocity = 0.0f;
  }
  return out;
}

inline engine::Vec3 SmoothDamp(const engine::Vec3& current, const engine::Vec3& target, engine::Vec3& velocity,
                               float smoothTime, float dt) {
  return {SmoothDamp(current.x, target.x, velocity.x, smoothTime, dt),
          SmoothDamp(current.y, target.y, velocity.y, smoothTime, dt),
          SmoothDamp(current.z, target.z, velocity.z, smoothTime, dt)};
}

}  // namespace camera_smooth
