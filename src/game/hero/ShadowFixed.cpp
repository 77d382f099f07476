/*
 * Keeps a single shadow object: OnUpdate makes it from the template on the first hit, then moves
 * that same copy and hides or shows it as needed. RemoveShadow ends the copy, and the next hit
 * makes a new one.
 */
#include "game/hero/ShadowFixed.h"

#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "game/base/Modules.h"

void ShadowFixed::Declare(engine::TypeBuilder<ShadowFixed>& t) {
  t.Field("fakeShadow", &ShadowFixed::fakeShadow)
      .Field("pointRaycast", &ShadowFixed::pointRaycast)
      .Field("colliderAllow", &ShadowFixed::colliderAllow)
      .Routine("RemoveShadow", &ShadowFixed::RemoveShadow);
}

// Builds the bits anew on each call, so a changed colliderAllow counts at the next ray. Names
// whose lookup is negative are skipped, and layers 8 and 10 would give 256 + 1024 = 1280.
uint32_t ShadowFixed::Mask() const {
  uint32_t mask = 0;
  for (const std::string& name : colliderAllow)
    if (const int layer = engine::Layers::NameToLayer(name); layer >= 0) mask |= 1u << static_cast<uint32_t>(layer);
  return mask;
}

void ShadowFixed::RemoveShadow() {
  if (engine::GameObject* s = shadowShow.Get()) world().Destroy(s);
  shadowShow = nullptr;
}

void ShadowFixed::SetActiveShadow(bool value) {
  if (engine::GameObject* s = shadowShow.Get()) s->SetActive(value);
}

void ShadowFixed::OnDestroy() { RemoveShadow(); }

void ShadowFixed::OnUpdate() {
  engine::GameObject* game = Modules::containMainGame.Get();
  engine::GameObject* best = Modules::containHighScore.Get();
  const bool onBest = best && best->activeInHierarchy();
  // With neither page active the shadow is left just as it was, not hidden.
  if (!onBest && !(game && game->activeInHierarchy())) return;
  if (Modules::statusGame == StatusGame::bonusEffect) {
    SetActiveShadow(false);
    return;
  }
  engine::PhysicsWorld* physics = engine::PhysicsWorld::Of(world());
  engine::GameObject* from = pointRaycast.Get();
  if (!physics || !from) return;
  if (!physics->Raycast(from->transform().position(), engine::Vec3(0.0f, -1.0f, 0.0f), 50.0f, hit, Mask(),
                        engine::QueryTriggers::Ignore)) {
    SetActiveShadow(false);
    return;
  }
  engine::GameObject* shadow = shadowShow.Get();
  if (!shadow) {
    engine::GameObject* source = fakeShadow.Get();
    if (!source) return;
    // The high score page wins when both are active. The parent is chosen only here; later frames
    // move the copy without changing its parent.
    shadow = world().Instantiate(source, hit.point, engine::Quat(1.0f, 0.0f, 0.0f, 0.0f), onBest ? best : game);
    shadowShow = shadow;
  }
  if (!shadow->activeSelf()) shadow->SetActive(true);
  shadow->transform().SetPosition(hit.point + engine::Vec3(0.0f, 0.1f, 0.0f));
}
