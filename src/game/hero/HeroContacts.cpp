// What a contact means for the hero: its class from where it touched and
// from the barrier's collision data, and the reaction (landing, side hit,
// wall ride, run-ending hit); leaving a support, the fall checks after an
// action, the ground and ceiling probes, the barriers near a back move and
// the crack effect. The hits themselves are in HeroCollision.cpp.
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/base/GameHooks.h"
#include "game/hero/HeroController.h"
#include "game/world/BarrierInformation.h"
#include "game/world/BonusRoadDown.h"

using engine::GameObject;
using engine::Vec3;

void HeroController::RemoveSpeedSlow() {
  // A higher factor set by a power-up stays.
  if (Modules::speedAddMoreUse < 1.0f) Modules::speedAddMoreUse = 1.0f;
}

bool HeroController::SetFallingAfterAction(bool addFore, bool checkDown) {
  const StatusGame s = Modules::statusGame;
  if (s == StatusGame::flyScene || s == StatusGame::bonusEffect || Flying() || !doneJumpHero) return false;
  SetRigibodyNormal();
  if (addFore) AddForceHero(7.0f);
  if (checkDown && !isDown && !CheckNearGround(5.5f)) {
    checkFalling = true;
    SetAniFalling();
    return true;
  }
  return false;
}

void HeroController::SetAniFalling() {
  switch (typeAniRun) {
    case TypeAniRun::runNormal:
      CallAniNew(aniFallNormal, TypeAniRun::fallNormal, false, 1.0f, 0.0f, -1.0f);
      break;
    case TypeAniRun::runMagnet:
      CallAniNew(aniFallMagnet, TypeAniRun::fallMagnet, false, 1.0f, 0.0f, -1.0f);
      break;
    case TypeAniRun::runSkis:
      CallAniNew(aniFallSkis, TypeAniRun::fallSkis, false, 1.0f, 0.0f, -1.0f);
      break;
    case TypeAniRun::runSkisMagnet:
      CallAniNew(aniFallSkisMagnet, TypeAniRun::fallSkisMagnet, false, 1.0f, 0.0f, -1.0f);
      break;
    default:
      break;
  }
  statusHero = StatusHero::fall;
}

namespace {
// Kept, with room for every hit a probe meets, from the start of the program,
// so a probe allocates nothing.
std::vector<engine::RaycastHit> gProbeHits = [] {
  std::vector<engine::RaycastHit> v;
  v.reserve(64);
  return v;
}();
}  // namespace

bool HeroController::ProbeRay(bool up, engine::RaycastHit& hit) const {
  engine::PhysicsWorld* physics = engine::PhysicsWorld::Of(world());
  GameObject* point = pointCheckRay.Get();
  if (!physics || !point) return false;
  std::vector<engine::RaycastHit>& hits = gProbeHits;
  physics->RaycastAll(point->transform().position(), Vec3(0.0f, up ? 1.0f : -1.0f, 0.0f),
                      std::numeric_limits<float>::max(), hits);
  // The hero's own box never counts as ground or ceiling.
  const engine::Rigidbody* own = Body();
  for (const engine::RaycastHit& h : hits) {
    if (own && h.rigidbody == own) continue;
    if (h.collider && h.collider->gameObject()->transform().IsChildOf(&transform())) continue;
    hit = h;
    return true;
  }
  return false;
}

bool HeroController::CeilingAbove(float& y) const {
  engine::RaycastHit hit;
  if (!ProbeRay(true, hit)) return false;
  y = hit.point.y;
  return true;
}

bool HeroController::CheckNearGround(float heightCheck) {
  engine::RaycastHit hit;
  if (!ProbeRay(false, hit)) return true;
  // A bonus-road piece dropping away is no ground, however near.
  if (auto* trap = hit.collider->gameObject()->GetComponent<BonusRoadDown>()) return !trap->GetStatusTrap();
  return std::abs(hit.point.y - pointCheckRay->transform().position().y) <= heightCheck;
}

float HeroController::GetGroundNear() {
  engine::PhysicsWorld* physics = engine::PhysicsWorld::Of(world());
  GameObject* point = pointCheckRay.Get();
  if (!physics || !point) return 0.0f;
  const engine::Rigidbody* own = Body();
  Vec3 origin(0.0f, point->transform().position().y, 0.0f);
  std::vector<engine::RaycastHit> hits;
  // Looks through what will not stay (vehicles, fences) for the road or a
  // fixed structure; six layers deep at most.
  for (int tries = 0; tries < 6; ++tries) {
    physics->RaycastAll(origin, Vec3(0.0f, -1.0f, 0.0f), std::numeric_limits<float>::max(), hits);
    const engine::RaycastHit* found = nullptr;
    for (const engine::RaycastHit& h : hits) {
      if (own && h.rigidbody == own) continue;
      if (h.collider->gameObject()->transform().IsChildOf(&transform())) continue;
      found = &h;
      break;
    }
    if (!found) return 0.0f;
    GameObject* o = found->collider->gameObject();
    const auto* barrier = o->GetComponent<BarrierInformation>();
    if ((!barrier && engine::Layers::LayerToName(o->layer) == "QTR-Terrain") || (barrier && barrier->neverDestroy))
      return found->point.y;
    origin = found->point - Vec3(0.0f, 0.1f, 0.0f);
  }
  return 0.0f;
}

void HeroController::GetCollWhenBack() {
  listCollCheck.clear();
  engine::PhysicsWorld* physics = engine::PhysicsWorld::Of(world());
  const int layer = engine::Layers::NameToLayer("QTR-Barrier");
  if (!physics || layer < 0) return;
  std::vector<engine::Collider*> found;
  physics->OverlapSphere(Position(), 15.0f, found, 1u << static_cast<uint32_t>(layer));
  for (engine::Collider* c : found) listCollCheck.emplace_back(c);
}

void HeroController::HandleOnTerrain() {
  oldPointBefore = Vec3(static_cast<float>(numberLaneOld) * moveLeftRight, Position().y, 0.0f);
  mesStartJump = false;
  doneJumpHero = true;
  checkFalling = false;
  ResetTimeFollow();
  statusHero = StatusHero::run;
}

namespace {

// The top of what was touched: its collider's box, else the object itself.
float TopOf(const engine::Collision& collision) {
  if (auto* collider = dynamic_cast<engine::Collider*>(collision.otherCollider)) return collider->bounds().max().y;
  const engine::Transform& t = collision.other->transform();
  return t.position().y + 0.5f * t.localScale().y;
}

}  // namespace

TypeCollider HeroController::ClassifyContact(const engine::Collision& collision, const BarrierInformation* barrier,
                                             bool& standOn) const {
  standOn = false;
  GameObject* other = collision.other;
  TypeCollider type = TypeCollider::front;
  GameObject* box = myCollider.Get();
  const Vec3 otherPos = other->transform().position();
  // The obstacle stands in the lane the hero came from.
  const bool laneCameFrom = std::abs(otherPos.x - oldPointBefore.x) < 1.5f;
  if (collision.contactCount > 0 && box) {
    const Vec3 p = collision.GetContact(collision.contactCount - 1).point;
    const Vec3 q = box->transform().InverseTransformPoint(p);
    const float limit = isDown ? -0.1f : -0.4f;
    if (q.y < limit) {
      type = TypeCollider::bottom;
      // Low on the hero's box but far below the obstacle's top: head-on.
      if (barrier && barrier->typeBarrier != TypeBarrier::neverFall && p.y < TopOf(collision) - 1.5f)
        type = TypeCollider::front;
    } else if (q.x < -0.05f) {
      type = laneCameFrom ? TypeCollider::front : TypeCollider::left;
    } else if (q.x > 0.05f) {
      type = laneCameFrom ? TypeCollider::front : TypeCollider::right;
    } else if (otherPos.z < Position().z ||
               (barrier && barrier->typeBarrier == TypeBarrier::neverFall && laneCameFrom)) {
      type = TypeCollider::bottom;  // already behind the hero, or a ramp in its lane
    }
  }
  const auto wallFlags = [&](TypeCollider t) {
    if (barrier->isWallLeft) return TypeCollider::left;
    if (barrier->isWallRight) return TypeCollider::right;
    standOn = t == TypeCollider::bottom;
    return t;
  };
  if (!barrier) {
    standOn = type == TypeCollider::bottom;
    return type;
  }
  switch (barrier->typeBarrier) {
    case TypeBarrier::slowSpeed:
      return TypeCollider::slower;
    case TypeBarrier::alwaysFall: {
      const TypeCollider t = wallFlags(TypeCollider::front);
      standOn = false;
      return t;
    }
    default:
      if (type == TypeCollider::front || type == TypeCollider::bottom) return wallFlags(type);
      return type;
  }
}

void HeroController::OnContactBegin(const engine::Collision& collision) {
  GameObject* other = collision.other;
  if (!other) return;
  const uint64_t id = other->InstanceId();
  const StatusGame s = Modules::statusGame;
  if (s != StatusGame::play && s != StatusGame::flyScene) {
    checkEnterExitCol = id;
    return;
  }
  doneJumpHero = true;
  // So that a finished clip brings the hero back to running.
  if (s != StatusGame::flyScene && handleJumpSkisWall == 0) mesAniRunNow = TypeAniRun::none;

  const BarrierInformation* barrier = other->GetComponent<BarrierInformation>();
  bool standOn = false;
  typeCollider = ClassifyContact(collision, barrier, standOn);
  if ((typeCollider == TypeCollider::front || typeCollider == TypeCollider::left ||
       typeCollider == TypeCollider::right) &&
      barrier && barrier->typeBarrier == TypeBarrier::neverFall && StepUpOnto(collision)) {
    typeCollider = TypeCollider::bottom;
    standOn = true;
  }
  if (standOn) checkEnterExitCol = id;
  if (Flying()) return;

  switch (typeCollider) {
    case TypeCollider::bottom:
      if (!checkFalling) return;
      if (s == StatusGame::flyScene) {
        if (mesAniRunNow != TypeAniRun::balloonDriver) return;
        HandleOnTerrain();
        CallAniNew(aniMoveDown, TypeAniRun::balloonDown, false, 1.0f, 0.0f, -1.0f);
        if (GameHooks::landBalloon) GameHooks::landBalloon(*other);
        return;
      }
      HandleOnTerrain();
      if (!isDown) SetReturnRunBasic(false);
      AutoControlLast();
      return;
    case TypeCollider::left:
    case TypeCollider::right:
      if (!doneBackHero) {
        // Hit again on the way back: trapped between two obstacles.
        if (!Modules::useSkis)
          ColliderWithBarrier(TypeFalling::backScene);
        else
          RebornSkis();
        return;
      }
      if (handleJumpSkisWall != 0) return;
      if (barrier && barrier->supportSkis && Modules::useSkis) {
        JumpSkisWall(typeCollider);
        return;
      }
      ColliderObjectSlowSpeed();
      GetCollWhenBack();
      if (doneBackHero) {
        BackHero(1.0f);
        doneMoveLeftRight = stopMoveLeftRight = true;
      }
      return;
    case TypeCollider::front:
      if (Modules::useSkis) {
        RebornSkis();
      } else if (barrier) {
        PlaySound(Modules::audioColliderDie);
        ColliderWithBarrier(barrier->typeFalling);
      }
      // Plain scenery without collision data never kills.
      return;
    case TypeCollider::slower:
      ColliderObjectSlowSpeed();
      return;
    default:
      return;
  }
}

bool HeroController::StepUpOnto(const engine::Collision& collision) {
  // Boxes carry no slope, so a ramp is a flight of steps (each rises about
  // 0.6): a step is stepped onto, from ahead or from the side, not run
  // into. Anything higher is a wall.
  const float top = TopOf(collision);
  const Vec3 p = Position();
  if (top <= p.y || top - p.y > 0.75f) return false;
  SetPosition(Vec3(p.x, top, 0.0f));
  if (engine::Rigidbody* body = Body(); body && body->velocity.y < 0.0f) body->velocity.y = 0.0f;
  return true;
}

void HeroController::JumpSkisWall(TypeCollider side) {
  JumpHero();
  const bool left = side == TypeCollider::left;
  handleJumpSkisWall = left ? 1 : 2;
  if (left) {
    if (Modules::useMagnet)
      CallAniNew(aniLeftSkisWallMagnet, TypeAniRun::wallLeftSkisMagnet, false, 1.0f, 0.0f, -1.0f);
    else
      CallAniNew(aniLeftSkisWall, TypeAniRun::wallLeftSkis, false, 1.0f, 0.0f, -1.0f);
  } else {
    if (Modules::useMagnet)
      CallAniNew(aniRightSkisWallMagnet, TypeAniRun::wallRightSkisMagnet, false, 1.0f, 0.0f, -1.0f);
    else
      CallAniNew(aniRightSkisWall, TypeAniRun::wallRightSkis, false, 1.0f, 0.0f, -1.0f);
  }
  if (GameHooks::playSparksSkis) GameHooks::playSparksSkis(left);
  doneMoveLeftRight = stopMoveLeftRight = true;
}

void HeroController::OnContactEnd(const engine::Collision& collision) {
  if (Modules::statusGame != StatusGame::play || !collision.other) return;
  if (collision.other->InstanceId() != checkEnterExitCol) return;
  if (mesStartMove || mesStartJump || mesStartBack) return;
  SetRigibodyNormal();
  AddForceHero(7.0f);
  if (!isDown && !CheckNearGround(5.5f)) {
    checkFalling = true;
    SetAniFalling();
    if (GameHooks::originTimeFollow) SetTimeFollow(GameHooks::originTimeFollow());
  }
}

void HeroController::ShowPanelCrack() {
  GameObject* panel = Modules::panelCrackGlass.Get();
  if (!panel || panel->activeSelf()) return;
  panel->SetActive(true);
  PlaySound(Modules::audioBrokenGlass);
  if (GameHooks::originTimeFollow) SetTimeFollow(GameHooks::originTimeFollow());
}

void HeroController::CheckCeintBlock() {
  if (Modules::statusGame != StatusGame::play || Modules::gameGuide == "YES" || Modules::useBonus) return;
  engine::RaycastHit hit;
  if (!ProbeRay(true, hit)) {
    SetAllowHoverbike(true);
  } else if (hit.collider->gameObject()->layer != 0) {
    SetAllowHoverbike(false);  // something solid overhead: no head start
  }
}

void HeroController::UpdateFarEnemy() {
  // The chaser drops back one step, never beyond far (2).
  Modules::distanceEnemy += 1;
  if (Modules::distanceEnemy >= 3) Modules::distanceEnemy = 2;
}
