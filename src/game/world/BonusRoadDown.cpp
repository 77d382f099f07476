/*
 * Moves a road piece through three timed phases once the hero touches it: down, back up and, after
 * a random wait, the final drop. OnContactBegin starts the first phase, OnUpdate does the moving,
 * and a delayed StartTrap begins the last. The startRun flags tell OnUpdate which phase is
 * running, and none is set during the wait. OnEnable returns everything to the start, so a piece
 * can be used again.
 */
#include "game/world/BonusRoadDown.h"

#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

void BonusRoadDown::Declare(engine::TypeBuilder<BonusRoadDown>& t) {
  t.Field("parentTran", &BonusRoadDown::parentTran)
      .Field("timeFall", &BonusRoadDown::timeFall)
      .Field("timeDownStart", &BonusRoadDown::timeDownStart)
      .Field("timeDownEnd", &BonusRoadDown::timeDownEnd)
      .Field("timeDownTrap", &BonusRoadDown::timeDownTrap)
      .Field("speedDownStart", &BonusRoadDown::speedDownStart)
      .Field("speedDownEnd", &BonusRoadDown::speedDownEnd)
      .Field("speedDownTrap", &BonusRoadDown::speedDownTrap)
      .Field("percentPlay", &BonusRoadDown::percentPlay)
      .Field("effectTrap", &BonusRoadDown::effectTrap)
      .Routine("StartTrap", &BonusRoadDown::StartTrap);
}

void BonusRoadDown::OnEnable() {
  if (engine::GameObject* moved = parentTran.Get()) {
    // Recorded on the first enable only: later the piece may still be where it dropped, and that
    // must not become its origin.
    if (!originKnown_) {
      origin_ = moved->transform().localPosition();
      originKnown_ = true;
    }
    moved->transform().SetLocalPosition(origin_);
  }
  statusRun = false;
  runStart = runEnd = runTrap = 0.0f;
  startRunStart = startRunEnd = startRunTrap = false;
  // A StartTrap still waiting from the previous use would drop the fresh piece untouched.
  CancelInvoke("StartTrap");
}

void BonusRoadDown::OnContactBegin(const engine::Collision& collision) {
  if (statusRun || !collision.other) return;
  // Rolled before the hero test. A failed roll leaves statusRun false, so a later contact can try
  // again.
  if (engine::Random::Range(0, 100) >= percentPlay) return;
  // The hero's box is a child object; its body's object carries the layer.
  auto* collider = dynamic_cast<engine::Collider*>(collision.otherCollider);
  engine::Rigidbody* body = collider ? collider->attachedRigidbody() : nullptr;
  if (!body || body->gameObject()->layer != engine::Layers::NameToLayer("QTR-Hero")) return;
  // Stays set until the next OnEnable, so the piece goes off once per use.
  statusRun = true;
  runStart = 0.0f;
  startRunStart = true;
}

void BonusRoadDown::StartTrap() {
  runTrap = 0.0f;
  startRunTrap = true;
  // The dust rides with the road, not with the dropping piece.
  engine::GameObject* moved = parentTran.Get();
  if (engine::GameObject* effect = effectTrap.Get(); effect && moved)
    world().Instantiate(effect, moved->transform().position(), engine::Quat(1.0f, 0.0f, 0.0f, 0.0f),
                        moved->transform().parent() ? moved->transform().parent()->gameObject() : nullptr);
}

// A positive amount lowers the piece and a negative one raises it, in its parent's space.
void BonusRoadDown::MoveDown(float amount) {
  engine::GameObject* moved = parentTran.Get();
  if (!moved) return;
  engine::Vec3 p = moved->transform().localPosition();
  p.y -= amount;
  moved->transform().SetLocalPosition(p);
}

void BonusRoadDown::OnUpdate() {
  const float dt = engine::Time::deltaTime();
  if (startRunStart) {
    // Phases last whole frames: with timeDownStart 0.1 and frames of 0.04 the piece moves for
    // three frames, 0.12 in all. The frame that switches phase does not move it.
    if (runStart < timeDownStart) {
      MoveDown(speedDownStart * dt);
      runStart += dt;
    } else {
      startRunStart = false;
      runEnd = 0.0f;
      startRunEnd = true;
    }
  } else if (startRunEnd) {
    if (runEnd < timeDownEnd) {
      // The piece regains its height only if speedDownEnd times timeDownEnd matches the distance
      // of the first phase.
      MoveDown(-speedDownEnd * dt);
      runEnd += dt;
    } else {
      startRunEnd = false;
      Invoke("StartTrap", engine::Random::Range(timeFall.x, timeFall.y));
    }
  } else if (startRunTrap) {
    if (runTrap < timeDownTrap) {
      MoveDown(speedDownTrap * dt);
      runTrap += dt;
    } else {
      // The piece rests where the drop ended until OnEnable puts it back.
      startRunTrap = false;
    }
  }
}
