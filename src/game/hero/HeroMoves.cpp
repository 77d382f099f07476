// Commands, the queue, the lane change, the jump, the roll and the back move.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/base/GameHooks.h"
#include "game/hero/HeroController.h"

using engine::GameObject;
using engine::Vec3;

namespace {

// Moves `from` straight towards `to` by at most `maxStep`.
Vec3 MoveTowards(const Vec3& from, const Vec3& to, float maxStep) {
  const Vec3 d = to - from;
  const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // A step that reaches or passes the target returns the target itself, so the arrival tests in
  // the Run methods see an exact zero. The zero-length case must end here too, because the
  // division below would fail on it.
  if (len <= maxStep || len == 0.0f) return to;
  return from + d / len * maxStep;
}

bool InPlay() { return Modules::statusGame == StatusGame::play; }

}  // namespace

// ---- commands -------------------------------------------------------------

void HeroController::MoveLeft(bool checkMoreMove) {
  if (!InPlay()) return;
  // Out of the left lane only on an ordinary run; the road's side stops it.
  if (numberLaneOld < 0 && (Modules::gameGuide == "YES" || Modules::useBonus || Flying())) return;
  // A lane change waits for a back move or an earlier lane change, but not for a jump or a roll,
  // so the hero can change lane in the air.
  if (doneBackHero && doneMoveLeftRight) {
    NextStepGuide(0);
    PlaySound(Modules::audioSwipeMove);
    MoveHero(true);
    PlaySideClip(true);
  } else if (checkMoreMove) {
    // One slot holds the waiting command: 1 left, 2 right, 3 up, 4 down. A later swipe overwrites
    // an earlier one, and AutoControlLast replays what is left.
    addMoreMove = 1;
  }
}

void HeroController::MoveRight(bool checkMoreMove) {
  if (!InPlay()) return;
  // The mirror of the rule in MoveLeft, for the right lane.
  if (numberLaneOld > 0 && (Modules::gameGuide == "YES" || Modules::useBonus || Flying())) return;
  if (doneBackHero && doneMoveLeftRight) {
    NextStepGuide(1);
    PlaySound(Modules::audioSwipeMove);
    MoveHero(false);
    PlaySideClip(false);
  } else if (checkMoreMove) {
    addMoreMove = 2;
  }
}

void HeroController::MoveUp(bool checkMoreMove) {
  if (!InPlay()) return;
  // doneMoveLeftRight is not asked for, so a jump may start in the middle of a lane change; the
  // two moves then run side by side, one on x and one on y.
  if (doneBackHero && doneJumpHero && CheckAniAllowJump()) {
    NextStepGuide(2);
    PlaySound(Modules::audioSwipeUp);
    JumpHero();
    PlayJumpClip();
    statusHero = StatusHero::jump;
  } else if (checkMoreMove) {
    addMoreMove = 3;
  }
}

void HeroController::MoveDown(bool checkMoreMove) {
  if (!InPlay()) return;
  // doneJumpHero is not asked for: a down swipe during a rise is accepted and cuts the jump short.
  if (doneBackHero && !isDown && CheckAniAllowDown()) {
    NextStepGuide(3);
    PlaySound(Modules::audioSwipeDown);
    SetRigibodyNormal();
    AddForceHero(20.0f);  // in the air this is the fast drop
    PlayDownClip();
    SetColliderDown(true);
    isDown = true;
    // With this flag down RunJumpHero stops lifting the hero, which would otherwise work against
    // the downward push.
    mesStartJump = false;
    doneJumpHero = true;
    addMoreMove = 0;
    // A roll during a wall ride leaves the wall: the hero goes back to its lane at full back
    // speed, where the top of the ride uses half.
    if (handleJumpSkisWall != 0) {
      GetCollWhenBack();
      if (doneBackHero) {
        BackHero(1.0f);
        // The lane change counts as closed without SetDoneMoveLeftRight, so numberLaneOld stays
        // the lane the hero came from.
        doneMoveLeftRight = stopMoveLeftRight = true;
      }
    }
  } else if (checkMoreMove) {
    addMoreMove = 4;
  }
}

// Replays the waiting command once a lane change is over. Passing true puts a command that still
// can't run back in the slot. The slot isn't cleared here; MoveHero, JumpHero and MoveDown do that
// when they accept a command.
void HeroController::AutoControlLast() {
  if (!InPlay()) return;
  switch (addMoreMove) {
    case 1:
      // A waiting swipe is not replayed out of an outer lane, though a direct swipe there may be
      // accepted.
      if (numberLaneOld != -1) MoveLeft(true);
      break;
    case 2:
      if (numberLaneOld != 1) MoveRight(true);
      break;
    case 3:
      MoveUp(true);
      break;
    case 4:
      MoveDown(true);
      break;
    default:
      break;
  }
}

// ---- lane change ------------------------------------------------------------

void HeroController::MoveHero(bool moveLeft) {
  if (handleJumpSkisWall != 0) {
    numberLaneNew = numberLaneOld;
    // Riding a wall: no move into it.
    if ((moveLeft && handleJumpSkisWall == 1) || (!moveLeft && handleJumpSkisWall == 2)) return;
  }
  ResetDown(false, false);
  speedMove = numSpeedAct * speedMoveLeftRight;
  ResetTimeFollow();
  const Vec3 p = Position();
  // The centre of the lane being left, kept as the place BackHero returns to if the hero hits
  // something on the way.
  oldPointBefore = Vec3(static_cast<float>(numberLaneOld) * moveLeftRight, p.y, 0.0f);
  doneMoveLeftRight = false;
  numberLaneNew = numberLaneOld + (moveLeft ? -1 : 1);
  // The sign of the travel, which RunMoveHero needs to tell arrival. From lane 0 a left move gives
  // lane -1 and sign -1.
  sightCheckMove = numberLaneNew < numberLaneOld ? -1 : 1;
  stopMoveLeftRight = false;
  mesStartMove = true;
  addMoreMove = 0;
}

void HeroController::RunMoveHero() {
  // These scenes place the hero themselves, so the lane change is dropped where it stands, without
  // the snap to a lane.
  if (Modules::statusGame == StatusGame::flyScene || Modules::statusGame == StatusGame::bonusEffect)
    mesStartMove = false;
  if (!mesStartMove || stopMoveLeftRight) return;
  Vec3 p = Position();
  const Vec3 target(static_cast<float>(numberLaneNew) * moveLeftRight, p.y, 0.0f);
  p = MoveTowards(p, target, speedMove * engine::Time::deltaTime());
  SetPosition(p);
  // The distance left, taken along the direction of travel, is zero or less on arrival. Going left
  // to x = -3, a hero at -2.5 gives -0.5 * -1 = 0.5 and goes on; at -3 it gives 0 and the move is
  // finished.
  if ((target.x - p.x) * static_cast<float>(sightCheckMove) <= 0.0f) SetDoneMoveLeftRight();
}

void HeroController::SetDoneMoveLeftRight() {
  handleJumpSkisWall = 0;
  RemoveSpeedSlow();
  mesStartMove = false;
  doneMoveLeftRight = true;
  SetPosition(Vec3(static_cast<float>(numberLaneNew) * moveLeftRight, Position().y, 0.0f));
  // The lane and the done flag must be settled before AutoControlLast, which starts the next move
  // from them. After a move from lane 1 to 0, a waiting left swipe then aims at lane -1; with the
  // old lane still set it would aim at 0 again.
  numberLaneOld = numberLaneNew;
  oldPointBefore = Position();
  SetFallingAfterAction(true, true);
  AutoControlLast();
}

// ---- jump -------------------------------------------------------------------

void HeroController::JumpHero() {
  RemoveForceHero(true);
  ResetDown(false, false);
  checkFalling = false;
  const Vec3 p = Position();
  // The return point is renewed only when no other move is under way; otherwise the point stored
  // by that move stands.
  if (doneMoveLeftRight && doneJumpHero && doneBackHero)
    oldPointBefore = Vec3(static_cast<float>(numberLaneOld) * moveLeftRight, p.y, 0.0f);

  engine::Rigidbody* body = Body();
  if (body) body->isKinematic = false;
  countTimeFallNormal = 0.0f;
  bool flight = false;
  // The first matching case wins: bonus launch, trampoline, rocket, cable, then a jump from the
  // ground. The first four rise to a fixed height with a kinematic body. The last adds its height
  // to the present one, so a jump of 5 from y = 2 tops out at 7.
  if (Modules::statusGame == StatusGame::bonusEffect && !overBonusRoad) {
    speedJump = numSpeedAct * speedJumpBonus;
    maxHeightJump = jumpBonusHeight;
    if (body) body->isKinematic = true;
    timeLerpJump = 0.02f;
    Modules::startBonusRoad = false;
    if (GameObject* panel = Modules::panelBGEffectBonus.Get()) {
      panel->SetActive(true);
      if (GameHooks::fireTrigger) GameHooks::fireTrigger(*panel, "TriOpen");
    }
  } else if (Modules::useJumper) {
    speedJump = numSpeedAct * speedJumpJumper;
    maxHeightJump = jumpJumperHeight;
    if (body) body->isKinematic = true;
    timeLerpJump = 0.03f;
    countTimeFallJumper = 0.0f;
    PlaySound(Modules::audioTrapoline);
    flight = true;
  } else if (Modules::useRocket) {
    speedJump = numSpeedAct * speedJumpRocket;
    maxHeightJump = jumpRocketHeight;
    if (body) body->isKinematic = true;
    timeLerpJump = 0.02f;
    PlaySound(Modules::audioRocket);
    flight = true;
  } else if (Modules::useCable) {
    speedJump = numSpeedAct * speedJumpCable;
    maxHeightJump = jumpCableHeight;
    if (body) body->isKinematic = true;
    timeLerpJump = 0.02f;
    PlaySound(Modules::audioCable);
    flight = true;
  } else {
    bool power = false;
    if (Modules::usePower) {
      countTimeFallPower = 0.0f;  // also when a ceiling forces a plain jump
      float ceiling = 0.0f;
      // The high jump needs room: from y = 1 with jumpPowerHeight 10, a ceiling must be above
      // 14.6. Under a lower one both the speed and the height of the normal jump are used.
      power = !CeilingAbove(ceiling) || ceiling > p.y + jumpPowerHeight + 3.6f;
    }
    speedJump = numSpeedAct * (power ? speedJumpPower : speedJumpNormal);
    maxHeightJump = p.y + (power ? jumpPowerHeight : jumpNormalHeight);
    timeLerpJump = 1.0f;
  }
  doneJumpHero = false;
  if (body) {
    // RunJumpHero sets the height frame by frame, so gravity must not pull during the rise.
    body->useGravity = false;
    body->interpolate = false;
  }
  mesStartJump = true;
  addMoreMove = 0;
  timeBeginJump = 1.0f;
  // In a flight the camera lag grows with height, and RunJumpHero renews it as the hero climbs:
  // 0.02 at y = 5 gives 0.1 seconds. The other jumps use the plain value.
  SetTimeFollow(flight ? timeLerpJump * p.y : timeLerpJump);
}

void HeroController::RunJumpHero() {
  if (Modules::statusGame == StatusGame::flyScene) {
    mesStartJump = false;
    return;
  }
  if (!mesStartJump) return;
  // A fixed step per frame, as the rise has always felt: at 60 fps the rise
  // slows to two thirds of its start speed within half a second.
  timeBeginJump = std::min(timeBeginJump + 0.01f, 1.5f);
  Vec3 p = Position();
  p = MoveTowards(p, Vec3(p.x, maxHeightJump, 0.0f), speedJump / timeBeginJump * engine::Time::deltaTime());
  SetPosition(p);
  // A hero that starts above maxHeightJump also counts as arrived. SetFallJumpHero is then called
  // each frame until it clears mesStartJump, and that is how the hero hangs at the top.
  if (maxHeightJump - p.y <= 0.0f) {
    SetFallJumpHero();
  } else if (Flying()) {
    SetTimeFollow(timeLerpJump * p.y);
    if (GameHooks::lowerCameraPitch) GameHooks::lowerCameraPitch(70.0f * engine::Time::deltaTime());
  }
}

void HeroController::SetFallJumpHero() {
  if (handleJumpSkisWall != 0) {
    // Top of a wall ride: back to the lane at half speed.
    handleJumpSkisWall = 0;
    GetCollWhenBack();
    if (doneBackHero) {
      BackHero(0.5f);
      doneMoveLeftRight = stopMoveLeftRight = true;
    }
    // mesStartJump is not cleared on this path. With the wall mark gone, the next call goes on to
    // the ordinary hang and fall below.
    return;
  }
  RemoveSpeedSlow();
  // The bonus-road launch holds at its top until the road takes over.
  if (Modules::statusGame == StatusGame::bonusEffect && !overBonusRoad && HoldBonusTop()) return;
  if (GameHooks::flightPanelShown && GameHooks::flightPanelShown()) return;

  const float dt = engine::Time::deltaTime();
  // The hang of a trampoline or power jump comes before the normal one, so the two add up: 0.3 and
  // 0.1 seconds keep the hero up for about 0.4. JumpHero sets the counters back to 0, without
  // which a later jump would not hang.
  if (Modules::useJumper) {
    if (countTimeFallJumper < timeFallJumper) {
      countTimeFallJumper += dt;
      return;
    }
  } else if (Modules::usePower) {
    if (countTimeFallPower < timeFallPower) {
      countTimeFallPower += dt;
      return;
    }
  }
  if (countTimeFallNormal < timeFallNormal) {
    countTimeFallNormal += dt;
    return;
  }

  mesStartJump = false;
  checkFalling = true;
  SetRigibodyNormal();
  oldPointBefore = Vec3(static_cast<float>(numberLaneOld) * moveLeftRight, Position().y, 0.0f);
  AddForceHero(7.0f);
  // The flight ends here rather than at landing, so the fall clip and the normal world speed cover
  // the way down. The Remove methods clear the flag tested here.
  if (Modules::useJumper) {
    RemoveJumperItem(true);
    ResetTimeFollow();
  } else if (Modules::useRocket) {
    RemoveRocketItem(true);
    ResetTimeFollow();
  } else if (Modules::useCable) {
    RemoveCableItem(true);
    ResetTimeFollow();
  }
}

// ---- roll -------------------------------------------------------------------

void HeroController::SetColliderDown(bool down) {
  GameObject* box = myCollider.Get();
  if (!box) return;
  ReadOrigin();  // a roll before the first frame still knows the full box
  engine::Transform& t = box->transform();
  Vec3 s = t.localScale();
  Vec3 p = t.localPosition();
  // Both values come from the stored full box, not the present one, so a repeated call doesn't
  // shrink it further. A scale of 2 at height 1 becomes 1 at 0.5. The x scale is left alone, which
  // keeps the wider box of a flight.
  s.y = down ? originScaleY * 0.5f : originScaleY;
  p.y = down ? originPointY * 0.5f : originPointY;
  t.SetLocalScale(s);
  t.SetLocalPosition(p);
}

bool HeroController::ResetDown(bool addFore, bool checkDown) {
  // Does nothing for a hero that isn't rolling, so other moves may call it freely before they
  // start. isDown is cleared before SetFallingAfterAction runs.
  if (!isDown) return false;
  handleJumpSkisWall = 0;
  RemoveSpeedSlow();
  isDown = false;
  SetColliderDown(false);
  return SetFallingAfterAction(addFore, checkDown);
}

// ---- back move --------------------------------------------------------------

void HeroController::BackHero(float timeMore) {
  RemoveForceHero(true);
  // timeMore is a factor on the speed, not a duration: 0.5 makes the return take twice as long.
  speedBack = numSpeedAct * speedMoveBack * timeMore;
  numberLaneNew = numberLaneOld;
  // The direction home: from x = 1.2 back to 0 the sign is -1. RunBackHero uses it for the same
  // arrival test as RunMoveHero.
  sightCheckBack = oldPointBefore.x < Position().x ? -1 : 1;
  doneBackHero = false;
  if (engine::Rigidbody* body = Body()) {
    body->isKinematic = false;
    body->useGravity = false;
    body->interpolate = true;
  }
  mesStartBack = true;
  // The lane change must stop, or RunMoveHero would pull the hero the other way in the same
  // frames.
  mesStartMove = false;
}

void HeroController::RunBackHero() {
  if (Modules::statusGame == StatusGame::flyScene) mesStartBack = false;
  if (!mesStartBack) return;
  // Stuck inside a barrier on the way back ends the run; the move itself
  // still advances this frame.
  CheckTrappedWhenBack();
  Vec3 p = Position();
  const Vec3 target(oldPointBefore.x, p.y, 0.0f);
  p = MoveTowards(p, target, speedBack * engine::Time::deltaTime());
  SetPosition(p);
  if ((target.x - p.x) * static_cast<float>(sightCheckBack) <= 0.0f) SetDoneBackHero();
}

void HeroController::SetDoneBackHero() {
  RemoveSpeedSlow();
  mesStartBack = false;
  doneBackHero = true;
  handleJumpSkisWall = 0;
  const StatusGame s = Modules::statusGame;
  // In a flight or these scenes something else holds the hero's place and body, so the snap, the
  // body reset, the clip and the downward push are skipped. The flags above are already set, so
  // commands are accepted again.
  if (s == StatusGame::flyScene || s == StatusGame::bonusEffect || Flying()) return;
  SetPosition(Vec3(oldPointBefore.x, Position().y, 0.0f));
  SetRigibodyNormal();
  if (s == StatusGame::play && typeAniRun == TypeAniRun::runNormal) {
    // The hero glances back at what it hit.
    if (engine::Random::Range(0, 2) == 0)
      CallAniNew(aniSideLeft, TypeAniRun::seeSideLeft, false, 1.0f, 0.0f, -1.0f);
    else
      CallAniNew(aniSideRight, TypeAniRun::seeSideRight, false, 1.0f, 0.0f, -1.0f);
  }
  AddForceHero(7.0f);
}

// Puts the side move, the jump and the back move at rest. In each pair the mesStart flag drives
// the step per frame and the done flag lets commands in, so both must change together. A roll and
// the waiting command are not touched.
void HeroController::ResetStatus() {
  mesStartMove = false;
  doneMoveLeftRight = true;
  mesStartJump = false;
  doneJumpHero = true;
  mesStartBack = false;
  doneBackHero = true;
}

void HeroController::HandleBackHero(float timeMore) {
  // A second hit during the return is ignored, so the speed and target of the first one stand.
  if (!doneBackHero) return;
  BackHero(timeMore);
  doneMoveLeftRight = stopMoveLeftRight = true;
}
