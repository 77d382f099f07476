/*
 * Looks for coins around a worn object about ten times a second and starts a MoveToMagnet pull on
 * each one that qualifies. A scan first gathers the coins and only then starts the pulls, because
 * a pull switches colliders off and changes parents. From there the coin moves itself; this class
 * just gives it a target, a speed and an end radius.
 */
#include "game/world/MagnetController.h"

#include <cmath>
#include <vector>

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/base/Modules.h"
#include "game/world/ItemInformation.h"
#include "game/world/MoveToMagnet.h"

using engine::GameObject;

const std::vector<std::string>* engine::EnumNames<TypeMagnet>::Get() {
  static const std::vector<std::string> names = {"magnet", "sneaker", "hoverboard"};
  return &names;
}

void MagnetController::Declare(engine::TypeBuilder<MagnetController>& t) {
  t.Field("radiusMagnet", &MagnetController::radiusMagnet)
      .Field("speedMove", &MagnetController::speedMove)
      .Field("radiusEnd", &MagnetController::radiusEnd)
      .Field("typeMagnet", &MagnetController::typeMagnet);
}

// The magnet outranks the other two, and the hoverboard also gives way to usePower: with useMagnet
// off and usePower on, the shoes sweep and the hoverboard does not.
bool MagnetController::Active(TypeMagnet type) {
  switch (type) {
    case TypeMagnet::magnet:
      return true;
    case TypeMagnet::sneaker:
      return !Modules::useMagnet;
    case TypeMagnet::hoverboard:
      return !Modules::useMagnet && !Modules::usePower;
  }
  return false;
}

void MagnetController::SetupCoins(GameObject& coin, GameObject& target) {
  MoveToMagnet& pull = MoveToMagnet::Pull(coin, target);
  pull.speedMove = speedMove;
  pull.radiusEnd = radiusEnd;
}

void MagnetController::OnFixedUpdate() {
  // The 1e-4 of slack lets through a step that rounding leaves just short of 0.1 s, which would
  // otherwise wait one more step.
  const float now = engine::Time::time();
  // Ten scans a second are enough to catch every coin in reach.
  if (oldTime >= 0.0f && now - oldTime < 0.1f - 1e-4f) return;
  oldTime = now;
  if (!Active(typeMagnet)) return;
  engine::PhysicsWorld* physics = engine::PhysicsWorld::Of(world());
  if (!physics) return;
  GameObject* hero = Modules::mainCharacter.Get();
  const engine::Vec3 center = transform().position();
  std::vector<engine::Collider*>& near = near_;
  physics->OverlapSphere(center, radiusMagnet, near);
  std::vector<engine::Ref<GameObject>>& coins = coins_;
  coins.clear();
  for (engine::Collider* c : near) {
    GameObject* o = c->gameObject();
    auto* item = o->GetComponent<ItemInformation>();
    if (!item || item->typeItem != TypeItems::coin || MoveToMagnet::Pulling(*o)) continue;
    // A coin whose first child is missing or hidden has not popped into view yet, so it is left
    // alone.
    if (o->transform().childCount() == 0 || !o->transform().GetChild(0)->gameObject()->activeSelf()) continue;
    if (typeMagnet != TypeMagnet::magnet) {
      if (!hero) continue;
      const engine::Vec3 h = hero->transform().position();
      const engine::Vec3 p = o->transform().position();
      // With the hero at (0, 1, 0), a coin at (0.4, 0.5, -1) is taken and one at x 0.6 is not.
      if (std::fabs(p.x - h.x) > 0.5f || p.y >= h.y || p.z >= h.z) continue;
    }
    coins.emplace_back(o);
  }
  GameObject* target = typeMagnet == TypeMagnet::magnet ? gameObject() : hero;
  if (!target) return;
  for (const auto& c : coins)
    if (GameObject* o = c.Get()) SetupCoins(*o, *target);
}
