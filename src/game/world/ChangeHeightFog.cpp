/*
 * Turns the main character's height into a fraction of maxHeight on each physics step of the fly
 * scene, then pulls the fog in and fades the backdrop by it. Both results come from the stored
 * ground values, so steps do not build on each other and ResetValue can restore them.
 */
#include "game/world/ChangeHeightFog.h"

#include <algorithm>
#include <vector>

#include "engine/render/Renderer.h"
#include "game/base/Modules.h"

void ChangeHeightFog::Declare(engine::TypeBuilder<ChangeHeightFog>& t) {
  t.Field("maxHeight", &ChangeHeightFog::maxHeight)
      .Field("fogOrigin", &ChangeHeightFog::fogOrigin)
      .Field("fogMinValue", &ChangeHeightFog::fogMinValue)
      .Field("environment", &ChangeHeightFog::environment)
      .Field("matBGFakeCity", &ChangeHeightFog::matBGFakeCity)
      .Field("colorOrigin", &ChangeHeightFog::colorOrigin)
      .Routine("ResetValue", &ChangeHeightFog::ResetValue);
}

void ChangeHeightFog::SetBackdropAlpha(float alpha) {
  engine::GameObject* backdrop = matBGFakeCity.Get();
  if (!backdrop) return;
  thread_local std::vector<engine::MeshRenderer*> renderers;  // kept: a flight allocates nothing
  renderers.clear();
  backdrop->GetComponentsInChildren(renderers, true);
  // Scaled from colorOrigin, not from the renderer's present opacity, or repeated calls would
  // multiply the fade.
  for (engine::MeshRenderer* r : renderers) r->color.w = colorOrigin.w * alpha;
}

void ChangeHeightFog::ResetValue() {
  if (engine::Environment* env = environment.Get()) {
    env->fogStart = fogOrigin.x;
    env->fogEnd = fogOrigin.y;
  }
  SetBackdropAlpha(1.0f);
}

void ChangeHeightFog::ApplyHeight(float height) {
  // A maxHeight of zero or less counts as fully risen. With the defaults, height 25 gives t = 0.5
  // and fog from 35 to 65.
  const float t = maxHeight > 0.0f ? height / maxHeight : 1.0f;
  if (engine::Environment* env = environment.Get()) {
    env->fogStart = std::max(fogOrigin.x * (1.0f - t), fogMinValue.x);
    env->fogEnd = std::max(fogOrigin.y * (1.0f - t), fogMinValue.y);
  }
  SetBackdropAlpha(std::max(0.0f, 1.0f - t));
}

void ChangeHeightFog::OnFixedUpdate() {
  engine::GameObject* hero = Modules::mainCharacter.Get();
  if (!hero || Modules::statusGame != StatusGame::flyScene) return;
  ApplyHeight(hero->transform().position().y);
}
