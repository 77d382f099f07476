/*
 * Registers the hero's fields and delayed-call routines with the engine, then steps the hero each
 * frame and puts it back to the start of a run. OnUpdate drives the move, jump, back-move and
 * balloon steps through shared member flags, then checks whether the hero has dropped off the
 * bonus road or left the world. ReStart rebuilds the same state for a new run and queues the timed
 * routines by their registered names. The body helpers at the end look the rigidbody up on each
 * call and do nothing without one, which is how display copies, whose body SetupShowMenu destroys,
 * get through them.
 */
#include "game/hero/HeroController.h"
#include "game/hero/HeroCollisionReport.h"

#include "engine/anim/Animation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/base/GameHooks.h"

using engine::GameObject;
using engine::Vec3;

// Binds text names to members through the builder. Routine names matter at run time: ReStart
// passes "UpdateFarEnemy" and "CheckCeintBlock" to Invoke and InvokeRepeating as plain strings, so
// renaming a routine means changing the string in both places, and the compiler will not notice a
// mismatch.
void HeroController::Declare(engine::TypeBuilder<HeroController>& t) {
  t.Field("idHero", &HeroController::idHero)
      .Field("codeBody", &HeroController::codeBody)
      .Field("costHero", &HeroController::costHero)
      .Field("noteHero", &HeroController::noteHero)
      .Field("iconSale", &HeroController::iconSale)
      .Field("numSpeedAni", &HeroController::numSpeedAni)
      .Field("numSpeedAct", &HeroController::numSpeedAct)
      .Field("moveLeftRight", &HeroController::moveLeftRight)
      .Field("speedMoveLeftRight", &HeroController::speedMoveLeftRight)
      .Field("speedMoveBack", &HeroController::speedMoveBack)
      .Field("jumpNormalHeight", &HeroController::jumpNormalHeight)
      .Field("speedJumpNormal", &HeroController::speedJumpNormal)
      .Field("jumpPowerHeight", &HeroController::jumpPowerHeight)
      .Field("speedJumpPower", &HeroController::speedJumpPower)
      .Field("jumpRocketHeight", &HeroController::jumpRocketHeight)
      .Field("speedJumpRocket", &HeroController::speedJumpRocket)
      .Field("jumpJumperHeight", &HeroController::jumpJumperHeight)
      .Field("speedJumpJumper", &HeroController::speedJumpJumper)
      .Field("jumpCableHeight", &HeroController::jumpCableHeight)
      .Field("speedJumpCable", &HeroController::speedJumpCable)
      .Field("jumpBonusHeight", &HeroController::jumpBonusHeight)
      .Field("speedJumpBonus", &HeroController::speedJumpBonus)
      .Field("balloonHeight", &HeroController::balloonHeight)
      .Field("speedBalloonFly", &HeroController::speedBalloonFly)
      .Field("timeFallNormal", &HeroController::timeFallNormal)
      .Field("timeFallPower", &HeroController::timeFallPower)
      .Field("timeFallJumper", &HeroController::timeFallJumper);

// The # operator turns the argument into the field's text name, so a clip's registered name cannot
// drift from its member name. Each use expands to a complete statement with its own semicolon,
// which is why these entries stand side by side instead of chaining with .Field, and why the
// single clips and the clip lists can share one macro.
#define ZEM_HERO_CLIP(name) t.Field(#name, &HeroController::name);
  ZEM_HERO_CLIP(aniIdleMenu)
  ZEM_HERO_CLIP(aniActionMenu) ZEM_HERO_CLIP(aniOhNoMenu) ZEM_HERO_CLIP(aniRunNormal) ZEM_HERO_CLIP(
      aniRunMagnet) ZEM_HERO_CLIP(aniRunSkis) ZEM_HERO_CLIP(aniRunSkisMagnet) ZEM_HERO_CLIP(aniRunRocket)
      ZEM_HERO_CLIP(aniRunRocketMagnet) ZEM_HERO_CLIP(aniRunCable) ZEM_HERO_CLIP(aniRunCableMagnet) ZEM_HERO_CLIP(
          aniRunJumper) ZEM_HERO_CLIP(aniRunBonus) ZEM_HERO_CLIP(aniJumpNormal) ZEM_HERO_CLIP(aniJumpPower)
          ZEM_HERO_CLIP(aniJumpMagnet) ZEM_HERO_CLIP(aniJumpMagnetPower) ZEM_HERO_CLIP(aniJumpSkis) ZEM_HERO_CLIP(
              aniJumpSkisPower) ZEM_HERO_CLIP(aniJumpSkisMagnet) ZEM_HERO_CLIP(aniJumpSkisMagnetPower)
              ZEM_HERO_CLIP(aniFallNormal) ZEM_HERO_CLIP(aniFallMagnet) ZEM_HERO_CLIP(aniFallSkis) ZEM_HERO_CLIP(
                  aniFallSkisMagnet) ZEM_HERO_CLIP(aniFallRocket) ZEM_HERO_CLIP(aniFallCable)
                  ZEM_HERO_CLIP(aniFallJumper) ZEM_HERO_CLIP(aniLeftNormal) ZEM_HERO_CLIP(aniLeftMagnet) ZEM_HERO_CLIP(
                      aniLeftSkis) ZEM_HERO_CLIP(aniLeftSkisMagnet) ZEM_HERO_CLIP(aniLeftRocket)
                      ZEM_HERO_CLIP(aniLeftRocketMagnet) ZEM_HERO_CLIP(aniLeftCable) ZEM_HERO_CLIP(aniLeftCableMagnet)
                          ZEM_HERO_CLIP(aniRightNormal) ZEM_HERO_CLIP(aniRightMagnet) ZEM_HERO_CLIP(aniRightSkis)
                              ZEM_HERO_CLIP(aniRightSkisMagnet) ZEM_HERO_CLIP(aniRightRocket) ZEM_HERO_CLIP(
                                  aniRightRocketMagnet) ZEM_HERO_CLIP(aniRightCable) ZEM_HERO_CLIP(aniRightCableMagnet)
                                  ZEM_HERO_CLIP(aniDownNormal) ZEM_HERO_CLIP(aniDownMagnet) ZEM_HERO_CLIP(aniDownSkis)
                                      ZEM_HERO_CLIP(aniDownSkisMagnet) ZEM_HERO_CLIP(aniCallSkis) ZEM_HERO_CLIP(
                                          aniMoveUp) ZEM_HERO_CLIP(aniMoveDown) ZEM_HERO_CLIP(aniDriver)
                                          ZEM_HERO_CLIP(aniSideLeft) ZEM_HERO_CLIP(aniSideRight) ZEM_HERO_CLIP(
                                              aniLeftSkisWall) ZEM_HERO_CLIP(aniRightSkisWall)
                                              ZEM_HERO_CLIP(aniLeftSkisWallMagnet) ZEM_HERO_CLIP(aniRightSkisWallMagnet)
                                                  ZEM_HERO_CLIP(aniDieFront) ZEM_HERO_CLIP(aniDieBack)
                                                      ZEM_HERO_CLIP(aniDieBackScene) ZEM_HERO_CLIP(aniDieCatch)
#undef ZEM_HERO_CLIP

                                                          t.Field("aniHero", &HeroController::aniHero)
                                                              .Field("pointCheckRay", &HeroController::pointCheckRay)
                                                              .Field("pointShowHero", &HeroController::pointShowHero)
                                                              .Field("myCollider", &HeroController::myCollider)
                                                              .Field("mySkis", &HeroController::mySkis)
                                                              .Field("skisHide", &HeroController::skisHide)
                                                              .Field("itemCamera", &HeroController::itemCamera)
                                                              .Field("listObjectHide", &HeroController::listObjectHide)
                                                              .Field("modelIdelStun", &HeroController::modelIdelStun)
                                                              .Field("modelIdelWin", &HeroController::modelIdelWin)
                                                              .Field("modelIdelLose", &HeroController::modelIdelLose);

  // Movement state travels with a copy, so a copy made mid-run runs on.
  t.Field("statusHero", &HeroController::statusHero)
      .Field("mesAniRunNow", &HeroController::mesAniRunNow)
      .Field("typeAniRun", &HeroController::typeAniRun)
      .Field("numberLaneOld", &HeroController::numberLaneOld)
      .Field("numberLaneNew", &HeroController::numberLaneNew)
      .Field("oldPointBefore", &HeroController::oldPointBefore)
      .Field("mesStartMove", &HeroController::mesStartMove)
      .Field("doneMoveLeftRight", &HeroController::doneMoveLeftRight)
      .Field("stopMoveLeftRight", &HeroController::stopMoveLeftRight)
      .Field("sightCheckMove", &HeroController::sightCheckMove)
      .Field("speedMove", &HeroController::speedMove)
      .Field("mesStartJump", &HeroController::mesStartJump)
      .Field("doneJumpHero", &HeroController::doneJumpHero)
      .Field("checkFalling", &HeroController::checkFalling)
      .Field("speedJump", &HeroController::speedJump)
      .Field("maxHeightJump", &HeroController::maxHeightJump)
      .Field("timeLerpJump", &HeroController::timeLerpJump)
      .Field("timeBeginJump", &HeroController::timeBeginJump)
      .Field("countTimeFallNormal", &HeroController::countTimeFallNormal)
      .Field("countTimeFallPower", &HeroController::countTimeFallPower)
      .Field("countTimeFallJumper", &HeroController::countTimeFallJumper)
      .Field("isDown", &HeroController::isDown)
      .Field("mesStartBack", &HeroController::mesStartBack)
      .Field("doneBackHero", &HeroController::doneBackHero)
      .Field("speedBack", &HeroController::speedBack)
      .Field("sightCheckBack", &HeroController::sightCheckBack)
      .Field("addMoreMove", &HeroController::addMoreMove)
      .Field("handleJumpSkisWall", &HeroController::handleJumpSkisWall)
      .Field("overBonusRoad", &HeroController::overBonusRoad)
      .Field("hideMeshBonus", &HeroController::hideMeshBonus)
      .Field("onlyShowMenu", &HeroController::onlyShowMenu)
      .Field("originScaleY", &HeroController::originScaleY)
      .Field("originScaleX", &HeroController::originScaleX)
      .Field("originPointY", &HeroController::originPointY)
      .Field("typeCollider", &HeroController::typeCollider);

  // Delayed calls and clip events name these.
  t.Routine("UpdateFarEnemy", &HeroController::UpdateFarEnemy)
      .Routine("CheckCeintBlock", &HeroController::CheckCeintBlock)
      .Routine("RemoveGuide", &HeroController::RemoveGuide)
      .Routine("ResetStatus", &HeroController::ResetStatus)
      .Routine("ReStart", &HeroController::ReStart)
      .Routine("ShowPanelCrack", &HeroController::ShowPanelCrack)
      .Routine("ShowBoxSaveMe", &HeroController::ShowBoxSaveMe);
  // The power-up and balloon sections add their own entries to this same builder, so a new field
  // of those sections belongs in their declare functions.
  DeclarePowerUps(t);
  DeclareBalloonBonus(t);
}

// Looked up on every call and not cached, so after SetupShowMenu has destroyed the body no stale
// pointer is left behind. Callers must test for null.
engine::Rigidbody* HeroController::Body() const { return GetComponent<engine::Rigidbody>(); }

Vec3 HeroController::Position() const { return transform().position(); }
void HeroController::SetPosition(const Vec3& p) { transform().SetPosition(p); }

// An empty clip name or an unbound hook means silence, not an error.
void HeroController::PlaySound(const SoundClip& clip) const {
  if (!clip.empty() && GameHooks::playAudioClip) GameHooks::playAudioClip(clip);
}

void HeroController::SetAllowHoverbike(bool value) const { Modules::SetAllowHoverbike(value); }

// Does nothing while the hook is unbound, so the hero also runs where no follower of the time is
// set up; SetTimeFollow behaves the same way.
void HeroController::ResetTimeFollow() const {
  if (GameHooks::resetTimeFollow) GameHooks::resetTimeFollow();
}

void HeroController::SetTimeFollow(float value) const {
  if (GameHooks::setTimeFollow) GameHooks::setTimeFollow(value);
}

// Has to run while the box still has its unrolled shape, because the values read here count as the
// normal ones from then on.
void HeroController::ReadOrigin() {
  // The collision box's normal shape, restored after every roll.
  if (readOrigin_) return;
  // Without a collision box the defaults from the header stay in place: scale 1 by 1 and a local
  // height of 0.5.
  if (GameObject* box = myCollider.Get()) {
    const Vec3 s = box->transform().localScale();
    originScaleY = s.y;
    originScaleX = s.x;
    originPointY = box->transform().localPosition().y;
  }
  // Set even when no box was found, so the reading is tried once and a box assigned later is not
  // measured.
  readOrigin_ = true;
}

void HeroController::OnStart() { ReadOrigin(); }

void HeroController::OnUpdate() {
  // Only display copies and a stopped game skip the whole step. In any other status, a finished
  // run included, the moves below keep going, so a jump or fall already started can play out.
  if (onlyShowMenu >= 1 || Modules::statusGame == StatusGame::stop) return;
  ReturnRunBasic();
  RunMoveHero();
  RunJumpHero();
  RunBackHero();
  RunFlyBalloon();
  // Undoes the sleep that RemoveForceHero(true) asks for, on the next frame that gets this far.
  // While the game is stopped the early return above leaves the body asleep.
  if (engine::Rigidbody* body = Body(); body && body->IsSleeping()) body->WakeUp();

  // Tested again here because the steps above can end the run themselves, as a back move into a
  // barrier does. The position checks below must not end it a second time.
  if (Modules::statusGame != StatusGame::play) return;
  const Vec3 p = Position();
  // On the bonus road a drop below -5 leads off that road and not to game over. At y = -6 the hero
  // leaves the bonus road, while the same height on the normal road passes this test and the next
  // one. The return also skips the world limits for this frame.
  if (Modules::useBonus && p.y < -5.0f) {
    SetDownBonusRoad(0);
    return;
  }
  // The limits are strict: x = 10 is still inside, x = 10.1 is out. The hero stays near z = 0, so
  // only height and sideways position are tested.
  if (p.y < -50.0f || p.x > 10.0f || p.x < -10.0f) {
    // Left the world: no save-me, the run is over at once (and may go
    // straight home, so the cause is kept now).
    hero_crash::Note("leftWorld");
    hero_crash::Record(*this, TypeFalling::front);
    Modules::startViewOnline = false;
    if (GameHooks::resetRoom) GameHooks::resetRoom();
    // Set before the hook is called, so the handler already sees a finished run, and the play test
    // above keeps this branch from firing again on the next frame.
    Modules::statusGame = StatusGame::over;
    if (GameHooks::handleGameOver) GameHooks::handleGameOver();
  }
}

// Returns a playing hero to the middle lane with no move, queued command, wall ride or balloon
// flight left over. Display copies are left alone, since they have no body to push and no run to
// start.
void HeroController::ReStart() {
  if (onlyShowMenu >= 1) return;
  ResetTimeFollow();
  ResetStatus();
  ResetDown(false, false);
  numberLaneOld = numberLaneNew = 0;
  handleJumpSkisWall = 0;
  addMoreMove = 0;
  const Vec3 p = Position();
  // Height is kept and only x and z are cleared; the push from AddForceHero below then brings a
  // hero caught in the air down to the ground.
  SetPosition({0.0f, p.y, 0.0f});
  // Read after the hero has been moved, so the next lane change starts from x = 0 and not from the
  // lane where the last run ended.
  oldPointBefore = Position();
  overBonusRoad = false;
  checkFalling = false;
  // A balloon of the last run goes back to its segment.
  mesFlyBalloon = isFlying = false;
  DestroyBalloon();
  AddForceHero(7.0f);
  statusHero = StatusHero::run;
  typeAniRun = TypeAniRun::runNormal;
  StartRunClip(TypeAniRun::runNormal);
  // Must come before the two calls below, or it would cancel them as well. It drops delayed calls
  // left from the last run, which could otherwise go off in the new one.
  CancelInvoke();
  Invoke("UpdateFarEnemy", static_cast<float>(Modules::timeFarEnemy));
  // First check after half a second, then one every half second until the next cancel.
  InvokeRepeating("CheckCeintBlock", 0.5f, 0.5f);
}

// Level 0 leaves a playing hero untouched, 1 strips the physics, and 2 or more also strips the
// shadow components. The removals are permanent: calling again with 0 clears the flag but brings
// neither the body nor the box back.
void HeroController::SetupShowMenu(int indexValue) {
  onlyShowMenu = indexValue;
  if (onlyShowMenu < 1) return;
  // A display copy neither falls nor touches anything.
  if (engine::Rigidbody* body = Body()) world().Destroy(body);
  if (GameObject* box = myCollider.Get()) world().Destroy(box);
  if (onlyShowMenu < 2) return;
  std::vector<engine::Component*> all;
  gameObject()->GetComponentsInChildren<engine::Component>(all, true);
  // Matched by type name, so this code needs no header for the shadow component. The list is
  // gathered in full before anything is destroyed, so the search never walks a hierarchy that is
  // changing.
  for (engine::Component* c : all)
    if (c->Type().Name() == "ShadowFixed") world().Destroy(c);
}

// ---- body modes -------------------------------------------------------------

void HeroController::AddForceHero(float value) {
  // Clearing the old velocity first makes the push a fixed speed and not a sum, so two calls in a
  // row do not add up.
  RemoveForceHero(false);
  engine::Rigidbody* body = Body();
  if (!body) return;
  // A positive value pushes down. With the default numSpeedAct of 2 and a speedGame of 1, the 7
  // passed by ReStart gives a vertical velocity of -14. As a velocity change it does not depend on
  // the body's mass, and it grows with the game speed so that drops keep pace with the run.
  body->AddForce(Vec3(0.0f, -value * Modules::speedGame * numSpeedAct, 0.0f), engine::ForceMode::VelocityChange);
  body->WakeUp();
}

// Stops the body's motion but leaves gravity and the kinematic flag as they are, so an awake body
// with gravity on starts falling again at the next physics step.
void HeroController::RemoveForceHero(bool sleep) {
  engine::Rigidbody* body = Body();
  if (!body) return;
  body->velocity = Vec3(0.0f);
  body->angularVelocity = Vec3(0.0f);
  if (sleep) body->Sleep();
}

// Gives the body back to the physics simulation: forces and gravity act on it again, and its drawn
// position is smoothed between physics steps. Velocity is not touched, so a caller that wants a
// standing start has to clear it with RemoveForceHero.
void HeroController::SetRigibodyNormal() {
  engine::Rigidbody* body = Body();
  if (!body) return;
  body->isKinematic = false;
  body->useGravity = true;
  body->interpolate = true;
}

// ---- power-up and bonus-road ends ---------------------------------------------

// RemoveJumperItem, RemoveRocketItem and RemoveCableItem: HeroItems.cpp.

// SetDownBonusRoad and the rest of the bonus road: HeroBalloonBonus.cpp.
