/*
 * Turns its object by a fixed angle per physics step, 2 degrees for 100 per second at 0.02 s.
 */
#include "game/world/RotateQuads.h"

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"

void RotateQuads::OnFixedUpdate() {
  const float degrees = speedRotate * engine::Time::fixedDeltaTime();
  transform().SetLocalRotation(transform().localRotation() * engine::QuatFromEuler(engine::Vec3(0.0f, 0.0f, degrees)));
}
