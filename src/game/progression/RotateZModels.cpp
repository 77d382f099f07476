/*
 * Turns the object a little in each fixed step while startStatus is set, and restores originAngle
 * when stopped.
 */
#include "game/progression/RotateZModels.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

void RotateZModels::StopRotate() {
  startStatus = false;
  transform().SetLocalRotation(engine::QuatFromEuler(originAngle));
}

void RotateZModels::OnFixedUpdate() {
  if (!startStatus) return;
  // At 100 degrees per second and a step of 0.02 s, this is 2 degrees.
  const float degrees = speedRotate * engine::Time::fixedDeltaTime();
  transform().SetLocalRotation(transform().localRotation() * engine::QuatFromEuler(engine::Vec3(0.0f, 0.0f, degrees)));
}
