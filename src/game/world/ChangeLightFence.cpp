/*
 * Runs a light as a chain of delayed calls: OnCreate shows red and schedules UpdateNewLight, which
 * moves to the next colour and schedules itself again after a newly drawn time.
 */
#include "game/world/ChangeLightFence.h"

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"

void ChangeLightFence::Declare(engine::TypeBuilder<ChangeLightFence>& t) {
  t.Field("lightRed", &ChangeLightFence::lightRed)
      .Field("lightGreen", &ChangeLightFence::lightGreen)
      .Field("lightYellow", &ChangeLightFence::lightYellow)
      .Field("timeChange", &ChangeLightFence::timeChange)
      .Routine("UpdateNewLight", &ChangeLightFence::UpdateNewLight);
}

void ChangeLightFence::Show(const engine::Color& c) {
  if (auto* r = GetComponent<engine::MeshRenderer>()) r->color = c;
}

float ChangeLightFence::Draw() {
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  // The top 24 bits fit a float exactly, so u lies from 0 up to but not including 1; u = 0.5 with
  // times 5 and 10 gives 7.5 seconds.
  const float u = static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24);
  return timeChange.x + u * (timeChange.y - timeChange.x);
}

void ChangeLightFence::OnCreate() {
  seed_ = static_cast<uint32_t>(gameObject()->InstanceId()) * 2654435761u + 1u;
  lightRedNow = true;
  lightYellowNow = false;
  Show(lightRed);
  Invoke("UpdateNewLight", Draw());
}

void ChangeLightFence::UpdateNewLight() {
  if (lightRedNow) {
    Show(lightGreen);
    // Both flags off stand for green, from which the next call goes to yellow, or straight to red
    // without one.
    lightRedNow = lightYellowNow = false;
  } else if (HasYellow() && !lightYellowNow) {
    Show(lightYellow);
    lightYellowNow = true;
  } else {
    Show(lightRed);
    lightRedNow = true;
  }
  Invoke("UpdateNewLight", Draw());
}
