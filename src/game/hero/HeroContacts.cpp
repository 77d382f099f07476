// The part of the collision rules the moves need: landing, leaving a
// support, the fall checks after an action, the ground and ceiling probes, the barriers near a back
// move, the crack effect and the chaser dropping back. Side hits, head-on
// hits and wall rides are classified here but acted on by the collision rules.
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/hero/HeroController.h"
#include "game/hero/HeroLinks.h"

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

bool HeroController::ProbeRay(bool up, engine::RaycastHit& hit) const {
  engine::PhysicsWorld* physics = engine::PhysicsWorld::Of(world());
  GameObject* point = pointCheckRay.Get();
  if (!physics || !point) return false;
  std::vector<engine::RaycastHit> hits;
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
  return std::abs(hit.point.y - pointCheckRay->transform().position().y) <= heightCheck;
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

  typeCollider = TypeCollider::front;
  GameObject* box = myCollider.Get();
  if (collision.contactCount > 0 && box) {
    const Vec3 p = collision.GetContact(collision.contactCount - 1).point;
    const Vec3 q = box->transform().InverseTransformPoint(p);
    const float limit = isDown ? -0.1f : -0.4f;
    const bool fromLaneCameFrom = std::abs(other->transform().position().x - oldPointBefore.x) < 1.5f;
    if (q.y < limit) {
      typeCollider = TypeCollider::bottom;
    } else if (q.x < -0.05f) {
      typeCollider = fromLaneCameFrom ? TypeCollider::front : TypeCollider::left;
    } else if (q.x > 0.05f) {
      typeCollider = fromLaneCameFrom ? TypeCollider::front : TypeCollider::right;
    } else if (other->transform().position().z < Position().z) {
      typeCollider = TypeCollider::bottom;  // its centre is already behind the hero
    }
  }
  if (typeCollider == TypeCollider::bottom) checkEnterExitCol = id;
  if (Flying()) return;

  if (typeCollider == TypeCollider::bottom && checkFalling && s == StatusGame::play) {
    HandleOnTerrain();
    if (!isDown) SetReturnRunBasic(false);
    AutoControlLast();
  }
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
    if (HeroLinks::originTimeFollow) SetTimeFollow(HeroLinks::originTimeFollow());
  }
}

void HeroController::ShowPanelCrack() {
  GameObject* panel = Modules::panelCrackGlass.Get();
  if (!panel || panel->activeSelf()) return;
  panel->SetActive(true);
  PlaySound(Modules::audioBrokenGlass);
  if (HeroLinks::originTimeFollow) SetTimeFollow(HeroLinks::originTimeFollow());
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
  Modules::distanceEnemy += 1;
  if (Modules::distanceEnemy >= 3) Modules::distanceEnemy = 2;
}
