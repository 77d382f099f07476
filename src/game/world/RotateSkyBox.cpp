#include "game/world/RotateSkyBox.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "game/base/Modules.h"

void RotateSkyBox::OnUpdate() {
  if (Modules::reducedEffect >= 2) return;
  engine::Environment* sky = myMatSky.Get();
  if (!sky) return;
  // Kept within one turn, so a long session loses no precision.
  sky->skyRotation = static_cast<float>(std::fmod(static_cast<double>(engine::Time::time()) * speed, 360.0));
}
