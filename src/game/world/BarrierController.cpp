/*
 * Decides at each placement whether an obstacle appears, then drives it step by step until it lies
 * behind the hero. CallStart either makes it live through startNow or hides it, in one case
 * handing its place to objectOther. OnFixedUpdate works only while startNow is set and the game is
 * in play.
 */
#include "game/world/BarrierController.h"

#include <cmath>

#include "engine/core/Random.h"
#include "game/base/GameAudio.h"
#include "game/world/ItemInformation.h"
#include "game/world/PlacementRule.h"

void BarrierController::Declare(engine::TypeBuilder<BarrierController>& t) {
  t.Field("lengthBarrier", &BarrierController::lengthBarrier)
      .Field("percentShow", &BarrierController::percentShow)
      .Field("speedMove", &BarrierController::speedMove)
      .Field("objectOther", &BarrierController::objectOther)
      .Field("farMoreHide", &BarrierController::farMoreHide)
      .Field("listLights", &BarrierController::listLights)
      .Field("audioHorn", &BarrierController::audioHorn)
      .Field("percentPlay", &BarrierController::percentPlay)
      .Field("distancePlay", &BarrierController::distancePlay)
      .Routine("CallStart", &BarrierController::CallStart)
      .Routine("ResetBarrier", &BarrierController::ResetBarrier);
}

// Activates the object first, because its CallStart may hide it again. An alternative that is
// itself an obstacle can pass on to its own objectOther, so these references must not form a loop.
void ShowObjectOther(engine::GameObject& other) {
  other.SetActive(true);
  if (auto* barrier = other.GetComponent<BarrierController>()) {
    barrier->CallStart();
  } else if (auto* item = other.GetComponent<ItemInformation>()) {
    item->CallStart();
  } else {
    for (engine::Transform* child : other.transform().children()) {
      child->gameObject()->SetActive(true);
      if (auto* childItem = child->gameObject()->GetComponent<ItemInformation>()) childItem->CallStart();
    }
  }
}

void BarrierController::CallStart() {
  engine::GameObject& self = *gameObject();
  startNow = false;
  if (Modules::gameGuide == "YES") {
    self.SetActive(false);
    return;
  }
  // Placement is judged by the near edge: a centre at z 100 with length 20 gives 90.
  const bool go = MayShowOnPlacement(transform().position().z - 0.5f * lengthBarrier);
  // Short obstacles make no sense under a flight; long ones (trains) stay as scenery.
  if (!go || ((Modules::useRocket || Modules::useCable) && lengthBarrier <= 3.0f)) {
    // This exit does not show objectOther, so the place stays empty.
    self.SetActive(false);
    return;
  }
  // The roll is never below 0, so a percentShow of 0 always gives way to the alternative.
  if (engine::Random::Range(0, 100) < percentShow) {
    if (engine::GameObject* lights = listLights.Get()) lights->SetActive(false);
    statusPlay = false;
    startNow = true;
    return;
  }
  if (engine::GameObject* other = objectOther.Get()) ShowObjectOther(*other);
  self.SetActive(false);
}

void BarrierController::OnFixedUpdate() {
  if (!startNow || Modules::statusGame != StatusGame::play) return;
  engine::Transform& t = transform();
  const float centre = t.position().z;
  const float nearEdge = centre - 0.5f * lengthBarrier;
  // Per physics step, not per second: the step is fixed.
  if (nearEdge <= Modules::rangeRunObj && speedMove != 0.0f) {
    engine::Vec3 p = t.localPosition();
    // With speedMove -0.2 and speedGame 1.5 the obstacle comes 0.3 closer per step.
    p.z += speedMove * Modules::speedGame;
    t.SetLocalPosition(p);
  }
  // With length 10, rangeHireBack 20 and farMoreHide 5 the near edge must reach -35. The far edge
  // is then at -25, so the whole obstacle is past the limit.
  if (nearEdge <= -lengthBarrier - Modules::rangeHireBack - farMoreHide) {
    gameObject()->SetActive(false);
    return;
  }
  if (statusPlay || centre > distancePlay) return;
  // One chance per appearance: a hero in another lane just then misses it.
  statusPlay = true;
  engine::GameObject* hero = Modules::mainCharacter.Get();
  if (!hero) return;
  const engine::Vec3 h = hero->transform().position();
  const engine::Vec3 b = t.position();
  if (std::abs(h.y - b.y) >= 7.0f || std::abs(h.x - b.x) >= 5.0f) return;
  // One roll governs both horn and lights; an obstacle without a horn sound still switches its
  // lights on.
  if (engine::Random::Range(0, 100) >= percentPlay) return;
  if (!audioHorn.empty()) GameAudio::PlayOnce(audioHorn);
  if (engine::GameObject* lights = listLights.Get()) lights->SetActive(true);
}
