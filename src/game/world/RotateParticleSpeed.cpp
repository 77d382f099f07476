#include "game/world/RotateParticleSpeed.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Math.h"

float RotateParticleSpeed::AngleFor(int width, int height, float numChange) {
  // Whole numbers: 0 on a portrait screen, 1 on a landscape one narrower than twice its height.
  const int a = height > 0 ? width / height : 0;
  const float angle = (-120.0f - numChange) + numChange * static_cast<float>(a) * 5.0f / 3.0f;
  return std::clamp(angle, -135.0f, -110.0f);
}

void RotateParticleSpeed::OnUpdate() {
  const float angle = AngleFor(engine::Screen::width(), engine::Screen::height(), numChange);
  transform().SetRotation(engine::QuatFromEuler(engine::Vec3(0.0f, angle, 0.0f)));
}
