// The hits: a side hit that slows the run and brings the chaser nearer, the
// run-ending hits with their death clips and the delayed save-me offer, the
// trapped check of a back move, and the stop of a finished online race.
#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/base/GameHooks.h"
#include "game/hero/CameraController.h"
#include "game/hero/EnemyController.h"
#include "game/hero/HeroCollisionReport.h"
#include "game/hero/HeroController.h"
#include "game/world/ChangeHeightFog.h"

using engine::GameObject;

namespace {

void StopRecord() {
  if (GameHooks::stopRecord) GameHooks::stopRecord();
}

}  // namespace

void HeroController::ColliderObjectSlowSpeed() {
  // The guide's side hits neither slow the run nor move the chaser.
  if (Modules::statusGame != StatusGame::play || Modules::gameGuide == "YES") return;
  Modules::distanceEnemy -= 1;
  if (Modules::distanceEnemy <= 0) {
    if (!Modules::useSkis) {
      hero_crash::Note("caught");
      ColliderWithBarrier(TypeFalling::policeCatch);
      hero_crash::Note("");  // not kept for a later hit when this one changed nothing
    } else {
      // The hoverboard is lost instead, and the chaser falls back far.
      RemoveProgress(TypeItems::hoverboard);
      Modules::distanceEnemy = 2;
      statusHero = StatusHero::run;
    }
  } else if (!Flying()) {
    // With the default factor 0 the world stands still until the next move ends.
    Modules::speedAddMoreUse = Modules::speedSlowCollider;
    Invoke("UpdateFarEnemy", static_cast<float>(Modules::timeFarEnemy));
  }
  PlaySound(Modules::audioCollider);
}

void HeroController::ColliderWithBarrier(TypeFalling typeDie) {
  if (Modules::statusGame == StatusGame::stop) return;
  if (Modules::useBonus) {
    SetDownBonusRoad(1);  // the bonus road ends instead
    return;
  }
  mesStartJump = false;
  doneJumpHero = true;
  SetBackObjectFollow();
  if (doneBackHero) {
    BackHero(1.0f);
    doneMoveLeftRight = stopMoveLeftRight = true;
  }
  // A balloon left on the ground would be lost with its delayed call.
  if (IsInvoking("DestroyBalloon")) DestroyBalloon();
  CancelInvoke();

  float delay = 1.0f;
  switch (typeDie) {
    case TypeFalling::front:
      statusHero = StatusHero::fallA;
      CallAniNew(aniDieFront, TypeAniRun::dieFront, false, 1.0f, 0.0f, -1.0f);
      break;
    case TypeFalling::back:
      statusHero = StatusHero::fallA;
      CallAniNew(aniDieBack, TypeAniRun::dieBack, false, 1.0f, 0.0f, -1.0f);
      break;
    case TypeFalling::backScene:
      statusHero = StatusHero::fallB;
      CallAniNew(aniDieBackScene, TypeAniRun::dieBackScene, false, 1.0f, 0.0f, -1.0f);
      // The camera snaps close for the crack effect.
      SetTimeFollow(0.01f);
      delay = 2.0f;
      break;
    case TypeFalling::policeCatch:
      statusHero = StatusHero::fallC;
      CallAniNew(aniDieCatch, TypeAniRun::dieCatch, false, 1.0f, 0.0f, -1.0f);
      Modules::distanceEnemy = 0;
      if (EnemyController* chaser = EnemyController::Current()) chaser->SetNearFarPoint(false);
      delay = 3.0f;
      break;
  }
  if (GameObject* panel = Modules::panelChallenge.Get()) panel->SetActive(false);
  // A crash never leaves the flight's closed-in fog over the road.
  if (CameraController* camera = CameraController::Current())
    if (auto* fog = camera->GetComponent<ChangeHeightFog>()) fog->ResetValue();
  Modules::statusGame = StatusGame::over;
  hero_crash::Record(*this, typeDie);
  Invoke("ShowBoxSaveMe", delay);
}

bool HeroController::CheckTrappedWhenBack() {
  const engine::Vec3 p = Position();
  for (const engine::Ref<engine::Collider>& ref : listCollCheck) {
    engine::Collider* c = ref.Get();
    if (!c || !c->IsActiveAndEnabled() || !c->bounds().Contains(p)) continue;
    if (!Modules::useSkis) {
      ColliderWithBarrier(TypeFalling::backScene);
      mesStartBack = false;
    } else {
      RebornSkis();
    }
    return true;
  }
  return false;
}

void HeroController::ShowBoxSaveMe() {
  if (Modules::statusGame == StatusGame::stop) return;
  StopRecord();
  if (Modules::startViewOnline) {
    // A race has no save-me: losing it ends it.
    if (GameHooks::cancelRoom) GameHooks::cancelRoom();
    return;
  }
  if (Modules::statusGame != StatusGame::over) return;
  GameObject* box = Modules::mesSaveMeBox.Get();
  if (!box) return;
  box->SetActive(true);
  if (GameHooks::fireTrigger) GameHooks::fireTrigger(*box, "TriOpen");
  hero_crash::NoteOfferOpened();
  if (GameHooks::startSaveMeOffer) GameHooks::startSaveMeOffer(*box);
}

void HeroController::SetStopGame() {
  SetRigibodyNormal();
  CallAniNew(aniIdleMenu, TypeAniRun::idleMenu, true, 1.0f, 0.0f, 1.0f);
  statusHero = StatusHero::fallB;
  Modules::statusGame = StatusGame::stop;
  StopRecord();
  CancelInvoke();
}
