// The two pickups that change the scene: the balloon (lift-off, climb above
// the fog, the switch of the city below, the drop, the balloon left on the
// ground) and the bonus road (launch behind the full-screen effect, the
// camera shot of the bonus scene, the run with its boxes, its three ends and
// the drop into the normal scene again).
#include <cmath>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/base/GameAudio.h"
#include "game/base/GameHooks.h"
#include "game/base/Modules.h"
#include "game/hero/CameraController.h"
#include "game/hero/EnemyController.h"
#include "game/hero/HeroController.h"
#include "game/hero/ShadowFixed.h"
#include "game/world/ChangeHeightFog.h"
#include "game/world/HighItemsController.h"
#include "game/world/TerrainController.h"

using engine::GameObject;
using engine::Vec3;

// Runs two pickups as small state machines driven by Modules::statusGame and a few flags. For the
// balloon, FlyBalloon makes the body kinematic, RunFlyBalloon climbs and then counts the time
// aloft, SetFallBalloon starts the drop, and DestroyBalloon returns the balloon to its old parent.
// For the bonus road, HoldBonusTop and CheckEffectBonusDone each swap the scene only once
// ScreenCovered reports true, then fire TriClose. The two routines are registered here under the
// same names that Invoke and CancelInvoke use for them.
void HeroController::DeclareBalloonBonus(engine::TypeBuilder<HeroController>& t) {
  t.Field("myHotAirBalloon", &HeroController::myHotAirBalloon)
      .Field("speedFlying", &HeroController::speedFlying)
      .Field("timeFlying", &HeroController::timeFlying)
      .Field("runTimeFlying", &HeroController::runTimeFlying)
      .Field("isFlying", &HeroController::isFlying)
      .Field("mesFlyBalloon", &HeroController::mesFlyBalloon)
      .Routine("DestroyBalloon", &HeroController::DestroyBalloon)
      .Routine("CheckEffectBonusDone", &HeroController::CheckEffectBonusDone);
}

namespace {

// The state of the full-screen bonus effect in which the screen is covered.
constexpr const char* kCovered = "BGEffectBonusRoadShow";

// An absent or hidden panel counts as not covered, so callers keep waiting instead of swapping the
// scene in plain view.
bool ScreenCovered() {
  GameObject* panel = Modules::panelBGEffectBonus.Get();
  if (!panel || !panel->activeInHierarchy()) return false;
  auto* animator = panel->GetComponent<engine::Animator>();
  // A panel without its animation covers the screen as soon as it shows.
  return !animator || animator->IsInState(kCovered);
}

void FirePanel(const char* trigger) {
  GameObject* panel = Modules::panelBGEffectBonus.Get();
  if (!panel) return;
  // The panel must be active before its trigger fires, and ScreenCovered also tests that it is
  // active. Other triggers leave the active state as it is.
  if (std::string_view(trigger) == "TriOpen") panel->SetActive(true);
  if (GameHooks::fireTrigger) GameHooks::fireTrigger(*panel, trigger);
}

// The fog component sits on the camera's object, so this is null without a camera as well as
// without the component; callers test the result.
ChangeHeightFog* Fog() {
  CameraController* camera = CameraController::Current();
  return camera ? camera->GetComponent<ChangeHeightFog>() : nullptr;
}

void LoopOnCamera(const std::string& clip) {
  if (CameraController* camera = CameraController::Current()) GameAudio::PlayLoop(clip, camera->gameObject());
}

// Kept, with room to spare, from the start of the program, so a pickup
// allocates nothing.
std::vector<engine::Collider*> gColliders = [] {
  std::vector<engine::Collider*> v;
  v.reserve(64);
  return v;
}();

void SetCollidersEnabled(GameObject& object, bool on) {
  std::vector<engine::Collider*>& colliders = gColliders;
  // The buffer is shared by every call. Clearing drops the last object's colliders but keeps the
  // reserved room.
  colliders.clear();
  object.GetComponentsInChildren(colliders, true);
  for (engine::Collider* c : colliders) c->SetEnabled(on);
}

// Never overshoots: from y 0 to y 10 with a step of 4 it gives 4, then 8, then exactly 10. The
// zero-length test keeps the division below from dividing by zero.
Vec3 MoveTowards(const Vec3& from, const Vec3& to, float maxStep) {
  const Vec3 d = to - from;
  const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (len <= maxStep || len == 0.0f) return to;
  return from + d / len * maxStep;
}

}  // namespace

// ---- balloon ----------------------------------------------------------------------------

void HeroController::TakeBalloon(GameObject& item) {
  // Only one balloon is tracked, so an earlier one, perhaps still waiting on the ground, must go
  // home before its reference is overwritten.
  DestroyBalloon();
  // The picked balloon itself is carried: it belongs to a pooled segment and
  // goes back there, hidden, when it is done, so a run creates nothing.
  engine::Transform* home = item.transform().parent();
  balloonHome_ = home ? home->gameObject() : nullptr;
  item.transform().SetParent(&transform(), true);
  // The colliders stay off while the balloon is carried; DestroyBalloon turns them on again for
  // the next use from the pool.
  SetCollidersEnabled(item, false);
  item.SetActive(true);
  myHotAirBalloon = &item;
}

void HeroController::RunBalloonItem(float pointXItems) {
  SetLaneFollowItem(pointXItems);
  RemoveEffectItemFly();
  ResetStatus();
  // 2 is the farthest step of the chaser, the same cap that UpdateFarEnemy keeps.
  Modules::distanceEnemy = 2;
  // Contacts still count in this state, but a landing takes the balloon branch of OnContactBegin
  // instead of the normal return to running.
  Modules::statusGame = StatusGame::flyScene;
  SetAniAddBalloon();
  if (CameraController* camera = CameraController::Current()) camera->UpdateDeltaPoint(Vec3(0.0f, 3.0f, 0.0f));
  if (GameObject* pool = Modules::poolOthers.Get())
    if (auto* high = pool->GetComponent<HighItemsController>()) high->ResetAllItems();
}

void HeroController::SetAniAddBalloon() {
  RemoveProgress(TypeItems::jetpack);
  RemoveProgress(TypeItems::hoverbike);
  if (GameObject* board = Modules::HideModelUseItem(gameObject(), "Skis")) skisHide = board;
  // A flight under way ends at once, without its fall clip.
  if (Modules::useCable) {
    Modules::useCable = false;
    Modules::RemoveModelUseItem(gameObject(), "Cable");
  }
  if (Modules::useRocket) {
    Modules::useRocket = false;
    Modules::RemoveModelUseItem(gameObject(), "Rocket");
  }
  Modules::useJumper = false;
  SetAniAfterFall();
  CallAniNew(aniMoveUp, TypeAniRun::balloonUp, false, 1.0f, 0.0f, -1.0f);
}

void HeroController::FlyBalloon() {
  checkFalling = false;
  ResetTimeFollow();
  speedFlying = numSpeedAct * speedBalloonFly;
  if (engine::Rigidbody* body = Body()) {
    // From here RunFlyBalloon sets the position itself, so gravity, interpolation and leftover
    // velocity must not move the body as well.
    body->isKinematic = true;
    body->useGravity = false;
    body->interpolate = false;
    body->velocity = Vec3(0.0f);
  }
  mesFlyBalloon = true;
  if (ChangeHeightFog* fog = Fog()) fog->SetEnabled(true);
  runTimeFlying = 0.0f;
}

void HeroController::RunFlyBalloon() {
  if (!mesFlyBalloon) return;
  const float dt = engine::Time::deltaTime();
  Vec3 p = Position();
  // Keeps the hero's x, pulls z to 0 and climbs to balloonHeight. The last step lands exactly on
  // the target, so the height test below needs no tolerance.
  p = MoveTowards(p, Vec3(p.x, balloonHeight, 0.0f), speedFlying * dt);
  SetPosition(p);
  if (balloonHeight - p.y > 0.0f) {
    // Scaled by dt, so one second of climbing passes a total of 70 whatever the frame rate.
    if (GameHooks::lowerCameraPitch) GameHooks::lowerCameraPitch(70.0f * dt);
    return;
  }
  if (!isFlying) {
    // High above the fog: the city below is another one when the hero comes down.
    if (TerrainController* terrain = TerrainController::mainTerrain.Get()) terrain->SetNewScene(-1);
    // Limits the scene switch to once per flight; SetFallBalloon clears the flag for the next one.
    isFlying = true;
  }
  // Time counts only at full height, so a long climb does not shorten the flight.
  runTimeFlying += dt;
  if (runTimeFlying >= timeFlying) SetFallBalloon();
}

void HeroController::SetFallBalloon() {
  RemoveSpeedSlow();
  // OnContactBegin ignores a bottom contact unless this is set, so without it the hero would touch
  // the ground and not land.
  checkFalling = true;
  isFlying = false;
  mesFlyBalloon = false;
  SetRigibodyNormal();
  if (CameraController* camera = CameraController::Current()) camera->ResetDeltaPoint();
}

void HeroController::LandBalloon(GameObject& ground) {
  // Parented to what was touched, the balloon moves along with that piece of the world instead of
  // following the hero.
  if (GameObject* balloon = myHotAirBalloon.Get()) balloon->transform().SetParent(&ground.transform(), true);
  // ColliderWithBarrier cancels all delayed calls, so it looks for this one first and runs
  // DestroyBalloon at once.
  Invoke("DestroyBalloon", 3.0f);
  if (ChangeHeightFog* fog = Fog()) {
    fog->ResetValue();
    fog->SetEnabled(false);
  }
}

void HeroController::DestroyBalloon() {
  // Drops a pending delayed call, which could otherwise hide a balloon picked up later.
  CancelInvoke("DestroyBalloon");
  GameObject* balloon = myHotAirBalloon.Get();
  myHotAirBalloon = nullptr;
  if (!balloon) return;
  GameObject* home = balloonHome_.Get();
  balloonHome_ = nullptr;
  balloon->SetActive(false);
  SetCollidersEnabled(*balloon, true);
  balloon->transform().SetParent(home ? &home->transform() : nullptr, true);
}

// ---- bonus road -------------------------------------------------------------------------

void HeroController::RunBonusItem(float pointXItems) {
  SetLaneFollowItem(pointXItems);
  Modules::distanceEnemy = 2;
  // While this is set, ColliderWithBarrier ends the road through SetDownBonusRoad(1) instead of
  // ending the run.
  Modules::useBonus = true;
  // CheckCeintBlock returns early during the bonus, so this holds until CheckEffectBonusDone
  // allows it again.
  SetAllowHoverbike(false);
  Modules::statusGame = StatusGame::bonusEffect;
  Modules::runAffterDownBonus = false;
  SetAniAddBonus();
  JumpHero();
}

void HeroController::SetAniAddBonus() {
  for (TypeItems kind : {TypeItems::hoverboard, TypeItems::sneaker, TypeItems::magnet, TypeItems::xpoint,
                         TypeItems::jetpack, TypeItems::hoverbike})
    RemoveProgress(kind);
  // Every power-up ends now, none with its clip: the road has its own.
  if (Modules::useSkis) RemoveSkisItem(false);
  if (Modules::usePower) RemovePowerItem();
  if (Modules::useMagnet) RemoveMagnetItem(false);
  RemoveXPointItem();
  if (Modules::useCable) RemoveCableItem(false);
  if (Modules::useRocket) RemoveRocketItem(false);
  Modules::useJumper = false;
  // SetAniFalling chooses its clip by this value; runNormal selects the plain fall, which fits now
  // that the power-ups are gone.
  typeAniRun = TypeAniRun::runNormal;
  CallAniNew(aniRunBonus, TypeAniRun::runBonus, false, 1.0f, 0.0f, -1.0f);
}

// Returns true while the hero is held at jumpBonusHeight, and false on the call that releases him.
// The scene swap happens in between, once, when the screen is covered.
bool HeroController::HoldBonusTop() {
  if (Modules::startBonusRoad) {
    // The bonus scene has turned round: drop onto it and run.
    Modules::statusGame = StatusGame::play;
    Modules::startBonusRoad = false;
    mesStartMove = false;
    doneMoveLeftRight = true;
    mesStartBack = false;
    doneBackHero = true;
    hideMeshBonus = false;
    if (auto* shadow = GetComponent<ShadowFixed>()) shadow->SetActiveShadow(true);
    for (engine::Transform* child : transform().children()) child->gameObject()->SetActive(true);
    SetAniFalling();
    ResetTimeFollow();
    return false;
  }
  if (!hideMeshBonus && ScreenCovered()) {
    // Set first so the swap runs once, although the screen may stay covered for several calls; the
    // release above clears it again.
    hideMeshBonus = true;
    if (auto* shadow = GetComponent<ShadowFixed>()) shadow->SetActiveShadow(false);
    for (engine::Transform* child : transform().children()) child->gameObject()->SetActive(false);
    numberLaneOld = numberLaneNew = 0;
    SetPosition(Vec3(0.0f, Position().y, 0.0f));
    // Taken after the move to the middle lane, because ClassifyContact compares an obstacle's x
    // with this point to tell a head-on hit from a side hit.
    oldPointBefore = Position();
    if (EnemyController* chaser = EnemyController::Current()) chaser->HideMesh();
    if (TerrainController* terrain = TerrainController::mainTerrain.Get()) terrain->SetBonusScene();
    if (CameraController* camera = CameraController::Current())
      camera->SetPointAngle(Vec3(0.0f, 19.5f, -5.5f), Vec3(25.0f, 0.0f, 0.0f), Modules::timeShowChest, 1.0f);
    LoopOnCamera(Modules::audioRoadBonus);
    // Fired last, so the effect opens only after the hero, chaser, terrain and camera are changed.
    FirePanel("TriClose");
  }
  const Vec3 p = Position();
  SetPosition(Vec3(p.x, jumpBonusHeight, p.z));
  return true;
}

void HeroController::EatBonusBox() {
  if (!Modules::useBonus) return;
  PlaySound(Modules::audioEatBonusBox);
  // Keys, hoverboards, head starts or score boosters, with equal chance.
  static constexpr int kValue[5] = {0, 15, 15, 10, 7};
  // The result indexes both the reward kind and its amount, so it must stay within 1 to 4; slot 0
  // is only a filler. A roll of 3, for example, grants 10.
  const int r = engine::Random::Range(1, 5);
  Modules::BonusMissionsChallenge(r, std::string(), kValue[r], Vec3(0.0f));
  SetDownBonusRoad(2);
}

void HeroController::SetDownBonusRoad(int typeDown) {
  // bonusEffect means a launch or an exit is already under way, so a second hit cannot restart the
  // exit.
  if (Modules::statusGame == StatusGame::bonusEffect) return;
  overBonusRoad = true;
  Modules::statusGame = StatusGame::bonusEffect;
  if (typeDown == 0) {
    SetAniFalling();
  } else if (typeDown == 1) {
    CallAniNew(aniDieBack, TypeAniRun::dieBack, false, 1.0f, 0.0f, -1.0f);
  } else {
    CallAniNew(aniIdleMenu, TypeAniRun::idleMenu, true, 1.0f, 0.0f, 1.0f);
  }
  FirePanel("TriOpen");
  Invoke("CheckEffectBonusDone", 0.1f);
}

void HeroController::CheckEffectBonusDone() {
  if (!ScreenCovered()) {
    // Polls every 0.1 seconds, each call booking the next, until the cover is complete; nothing
    // below runs before that.
    Invoke("CheckEffectBonusDone", 0.1f);
    return;
  }
  RemoveSpeedSlow();
  Modules::useBonus = false;
  SetAllowHoverbike(true);
  numberLaneOld = numberLaneNew = 0;
  // The hero re-enters in lane 0 from jumpCableHeight, and the flags below put him in a fall, with
  // no lane change, back move or jump start pending.
  SetPosition(Vec3(0.0f, jumpCableHeight, 0.0f));
  oldPointBefore = Position();
  mesStartMove = false;
  doneMoveLeftRight = true;
  mesStartJump = false;
  mesStartBack = false;
  doneBackHero = true;
  doneJumpHero = false;
  checkFalling = true;
  SetAniFalling();
  SetRigibodyNormal();
  AddForceHero(7.0f);
  // Side hits on the road may have brought the chaser nearer. At 1, for example, it is shown again
  // and the delayed UpdateFarEnemy moves it back to 2.
  if (Modules::distanceEnemy < 2) {
    if (EnemyController* chaser = EnemyController::Current()) chaser->ShowMesh();
    Invoke("UpdateFarEnemy", static_cast<float>(Modules::timeFarEnemy));
  }
  ResetTimeFollow();
  if (TerrainController* terrain = TerrainController::mainTerrain.Get()) terrain->SetNewScene(-1);
  Modules::runAffterDownBonus = true;
  LoopOnCamera(Modules::audioBackgrond);
  FirePanel("TriClose");
  // Only now do contacts count again, since OnContactBegin merely notes the object in the
  // bonusEffect state.
  Modules::statusGame = StatusGame::play;
  overBonusRoad = false;
}
