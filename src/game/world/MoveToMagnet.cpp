/*
 * Carries one coin to its target step by step, counts it, and puts it back hidden under its old
 * parent. Pull sets the target before switching the component on, since OnEnable starts nothing
 * without one. OnFixedUpdate then moves the coin, and DestroyMe undoes what OnEnable changed.
 * `pulling_` and `ended_` keep a hide and re-show, or a second end, from doing that work twice.
 */
#include "game/world/MoveToMagnet.h"

#include <string>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/base/Modules.h"
#include "game/world/HighItemsController.h"
#include "game/world/ItemInformation.h"

using engine::GameObject;
using engine::Vec3;

void MoveToMagnet::Declare(engine::TypeBuilder<MoveToMagnet>& t) {
  t.Field("myMagnet", &MoveToMagnet::myMagnet)
      .Field("speedMove", &MoveToMagnet::speedMove)
      .Field("radiusEnd", &MoveToMagnet::radiusEnd)
      .Routine("DestroyMe", &MoveToMagnet::DestroyMe);
}

void MoveToMagnet::SetColliders(bool on) {
  for (engine::Component* c : gameObject()->Components())
    if (auto* col = dynamic_cast<engine::Collider*>(c)) col->SetEnabled(on);
}

bool MoveToMagnet::Pulling(const GameObject& o) {
  const auto* pull = o.GetComponent<MoveToMagnet>();
  return pull && pull->enabled();
}

MoveToMagnet& MoveToMagnet::Pull(GameObject& coin, GameObject& target) {
  MoveToMagnet* pull = coin.GetComponent<MoveToMagnet>();
  if (!pull) pull = &Prepare(coin);
  pull->myMagnet = &target;
  pull->SetEnabled(true);
  return *pull;
}

MoveToMagnet& MoveToMagnet::Prepare(GameObject& coin) {
  if (auto* pull = coin.GetComponent<MoveToMagnet>()) return *pull;
  auto* pull = coin.AddComponent<MoveToMagnet>();  // no target yet: its switching on starts nothing
  pull->SetEnabled(false);
  return *pull;
}

void MoveToMagnet::OnEnable() {
  // Shown again in the middle of a pull (hidden by a revival's clean-up):
  // it carries on from where it is.
  if (pulling_ || !myMagnet) return;
  pulling_ = true;
  ended_ = false;
  engine::Transform* parent = transform().parent();
  // Noted before the coin is detached. A coin without a parent stores null and later goes back to
  // the top level.
  oldParent = parent ? parent->gameObject() : nullptr;
  // Off the segment, so it no longer rides towards the hero with the world.
  transform().SetParent(nullptr, true);
  SetColliders(false);
}

void MoveToMagnet::OnFixedUpdate() {
  if (ended_) return;
  GameObject* target = myMagnet.Get();
  // A lost or hidden target, or the end of the run, ends the pull without counting the coin.
  if (!target || !target->activeInHierarchy() || Modules::statusGame == StatusGame::over) {
    DestroyMe();
    return;
  }
  const Vec3 here = transform().position();
  const Vec3 to = target->transform().position() - here;
  const float distance = glm::length(to);
  // With both radiusEnd and speedMove at 0.1, a coin 0.25 away moves to 0.15, then to 0.05, and
  // counts on the third step. The test also keeps a zero distance away from the division.
  if (distance > radiusEnd) {
    // Never past the target: the last step lands on it.
    const float step = distance < speedMove ? distance : speedMove;
    transform().SetPosition(here + to / distance * step);
    return;
  }
  if (GameObject* pool = Modules::poolOthers.Get())
    if (auto* high = pool->GetComponent<HighItemsController>()) high->PlayEffectEatCoins(here);
  Modules::coinPlayer += 1;
  Modules::SetText(Modules::textCoinPlay.Get(), std::to_string(Modules::coinPlayer));
  DestroyMe();
}

void MoveToMagnet::DestroyMe() {
  if (ended_) return;
  ended_ = true;
  GameObject* parent = oldParent.Get();
  transform().SetParent(parent ? &parent->transform() : nullptr, true);
  SetColliders(true);
  if (auto* item = GetComponent<ItemInformation>()) item->ResetItem();
  pulling_ = false;
  gameObject()->SetActive(false);
  // myMagnet stays set, so the component must be off, or showing the coin again with its segment
  // would start a new pull.
  SetEnabled(false);
}
