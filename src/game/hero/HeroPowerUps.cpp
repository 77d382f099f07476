// The hero's pickups and what they do: coins, stock items, the timed
// power-ups and their panels, the hoverboard called from stock and the
// crash it absorbs, the multiplier text, the gate camera.
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/ParticleEmitter.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/base/GameHooks.h"
#include "game/base/ItemKinds.h"
#include "game/base/Modules.h"
#include "game/hero/CameraController.h"
#include "game/hero/HeroController.h"
#include "game/hero/PanelShowUseItem.h"
#include "game/world/HighItemsController.h"
#include "game/world/ItemInformation.h"
#include "game/world/MoveToMagnet.h"

using engine::GameObject;
using engine::Vec3;

// UpdateXPoint and SetBackObjectFollow are also started by these strings through Invoke in the
// pickups below, so a rename must change both places.
void HeroController::DeclarePowerUps(engine::TypeBuilder<HeroController>& t) {
  t.Field("skisNow", &HeroController::skisNow)
      .Field("valueChallenge", &HeroController::valueChallenge)
      .Field("indexChallenge", &HeroController::indexChallenge)
      .Routine("UseSkis", &HeroController::UseSkis)
      .Routine("RemovePowerItem", &HeroController::RemovePowerItem)
      .Routine("RemoveXPointItem", &HeroController::RemoveXPointItem)
      .Routine("RemoveMagnetItemAni", &HeroController::RemoveMagnetItemAni)
      .Routine("RemoveSkisItemAni", &HeroController::RemoveSkisItemAni)
      .Routine("RebornSkis", &HeroController::RebornSkis)
      .Routine("ResetItemUse", &HeroController::ResetItemUse)
      .Routine("UpdateXPoint", &HeroController::UpdateXPoint)
      .Routine("AudoHideChallenge", &HeroController::AudoHideChallenge)
      .Routine("SetBackObjectFollow", &HeroController::SetBackObjectFollow);
}

namespace {

// Null when the pool or its controller isn't there; the caller then skips the pickup effect.
HighItemsController* HighItems() {
  GameObject* pool = Modules::poolOthers.Get();
  return pool ? pool->GetComponent<HighItemsController>() : nullptr;
}

const Picture& Icon(TypeItems kind) {
  // Static, so the reference handed back for a kind without a valid icon index stays good after
  // the return.
  static const Picture none;
  const int i = ItemKinds::Of(kind).iconIndex;
  return i >= 0 && static_cast<size_t>(i) < Modules::listIconItem.size() ? Modules::listIconItem[static_cast<size_t>(i)]
                                                                         : none;
}

}  // namespace

// ---- pickups -------------------------------------------------------------------------

void HeroController::OnTriggerBegin(engine::Component* otherCollider) {
  // Balloons, gates and tunnel markers are dealt with in the switch and return from it. Other
  // kinds go on to the shared end: effect, reset, hiding, then RunFunctionItem.
  if (Modules::statusGame != StatusGame::play || !otherCollider || onlyShowMenu >= 1) return;
  GameObject* obj = otherCollider->gameObject();
  auto* item = obj->GetComponent<ItemInformation>();
  if (!item) return;
  // Read before the item is reset or moved to another parent, so the effects and the lane use the
  // spot where the hero touched it.
  const Vec3 at = obj->transform().position();
  switch (item->typeItem) {
    case TypeItems::balloon:
      SetPosition(Vec3(at.x, Position().y, 0.0f));
      item->ResetItem();
      TakeBalloon(*obj);
      RunFunctionItem(item->typeItem, at.x, false);
      return;
    case TypeItems::nextGate:
      if (GameObject* point = item->pointFllow.Get()) {
        // The parent has to be noted before the gate is detached, because SetBackObjectFollow
        // hangs the gate there again.
        engine::Transform* parent = obj->transform().parent();
        itemCameraParent = parent ? parent->gameObject() : nullptr;
        itemCamera = obj;
        // Held still, so the camera looks at a fixed spot while the road runs on.
        obj->transform().SetParent(nullptr, true);
        if (CameraController* camera = CameraController::Current()) {
          camera->SetObjectFollow(point);
          camera->timeFollow = 0.5f;
        }
        // A second gate within the two seconds starts the wait anew; the first timer would
        // otherwise turn the camera back too early.
        CancelInvoke("SetBackObjectFollow");
        Invoke("SetBackObjectFollow", 2.0f);
      } else {
        RunFunctionItem(item->typeItem, at.x, false);
      }
      return;
    case TypeItems::startTunner:
      SetAllowHoverbike(false);
      return;
    case TypeItems::endTunner:
      SetAllowHoverbike(true);
      return;
    case TypeItems::trampoline:
    case TypeItems::roadBonus:
      // The hero takes the item's height as well, so the launch starts from the item.
      // SetLaneFollowItem later moves x to the lane centre and keeps this height.
      SetPosition(Vec3(at.x, at.y, 0.0f));
      break;
    case TypeItems::challenge:
      // RunFunctionItem is given just the kind and x, so the letter's data is put in fields before
      // the item is reset.
      valueChallenge = item->valueText;
      indexChallenge = item->indexText;
      break;
    default:
      break;
  }
  if (item->typeItem == TypeItems::coin) {
    // A coin on its way to a magnet counts on arrival; one not yet popped in is not there.
    if (MoveToMagnet::Pulling(*obj)) return;
    if (obj->transform().childCount() > 0 && !obj->transform().GetChild(0)->gameObject()->activeSelf()) return;
  }
  if (HighItemsController* high = HighItems()) {
    if (item->typeItem == TypeItems::coin)
      high->PlayEffectEatCoins(at);
    else
      high->PlayEffectEatItems(at);
  }
  item->ResetItem();
  // The trampoline and the bonus road stay in sight after use; other pickups that get here vanish.
  if (item->typeItem != TypeItems::trampoline && item->typeItem != TypeItems::roadBonus) obj->SetActive(false);
  RunFunctionItem(item->typeItem, at.x, false);
}

// Applies an item's effect, whether it was touched or bought. useBuy changes only the score
// booster, and pointXItems matters to the kinds that put the hero in a lane or pass it on.
void HeroController::RunFunctionItem(TypeItems codeItem, float pointXItems, bool useBuy) {
  switch (codeItem) {
    case TypeItems::coin:
      Modules::coinPlayer += 1;
      Modules::SetText(Modules::textCoinPlay.Get(), std::to_string(Modules::coinPlayer));
      break;
    case TypeItems::key:
      Modules::totalKey += 1;
      break;
    case TypeItems::sneaker:
      StartTimedItem(codeItem);
      break;
    case TypeItems::magnet:
      StartTimedItem(codeItem);
      SetAniAddMagnet();
      break;
    case TypeItems::jetpack:
      StartTimedItem(codeItem);
      // Rounds x to a whole number and takes an outer lane from 2 on: 1.4 gives the middle lane,
      // 2.6 the right one. It must come before JumpHero, which starts from the position set here.
      SetLaneFollowItem(pointXItems);
      Modules::distanceEnemy = 2;
      CreateEffectItemFly(1.0f);
      SetAniAddRocket();
      // JumpHero comes last because it picks its height from the flight flags and tests useJumper
      // first. SetAniAddRocket has cleared useJumper and useCable by then, so a jetpack taken
      // during another flight gets its own climb.
      JumpHero();
      break;
    case TypeItems::trampoline:
      SetLaneFollowItem(pointXItems);
      Modules::distanceEnemy = 2;
      // A trampoline has no countdown panel and doesn't pass through StartTimedItem, so its flag
      // is raised by hand. JumpHero needs it to choose the bounce.
      Modules::useJumper = true;
      CreateEffectItemFly(0.75f);
      SetAniAddJumper();
      JumpHero();
      break;
    case TypeItems::xpoint:
      // The multiplier is doubled once per running power-up, and the added part is kept for
      // removal: 5 becomes 10 with numberXpoint 5, and goes back to 5. A second pickup without
      // this test would make 20 and take off just 10. The test must come before StartTimedItem
      // raises the flag.
      if (!Modules::useXPoint) {
        Modules::numberXpoint = Modules::xPointPlayer;
        Modules::xPointPlayer += Modules::numberXpoint;
        Modules::ShowPanelEffectAddPoint(Modules::numberXpoint, Vec3(0.0f), Modules::containEffectAddPoint.Get(), 0.3f);
        Invoke("UpdateXPoint", 0.3f);
      }
      StartTimedItem(codeItem);
      break;
    case TypeItems::hoverboard:
      // The stock stops at its maximum, so a board picked up beyond it adds nothing.
      Modules::totalSkis = std::min(Modules::totalSkis + 1, Modules::maxHoverboard);
      break;
    case TypeItems::scoreBooster:
      // A bought booster raises the multiplier at once; a found one goes into the stock, up to its
      // maximum.
      if (useBuy) {
        Modules::xPointPlayer += 1;
        Modules::ShowPanelEffectAddPoint(1, Vec3(0.0f), Modules::containEffectAddPoint.Get(), 0.3f);
        Invoke("UpdateXPoint", 0.3f);
      } else {
        Modules::totalScoreBooster = std::min(Modules::totalScoreBooster + 1, Modules::maxScorebooster);
      }
      break;
    case TypeItems::headStart:
      Modules::totalHeadStart = std::min(Modules::totalHeadStart + 1, Modules::maxHeadstart);
      break;
    case TypeItems::mysteryBox:
      Modules::totalMysteryBox += 1;
      break;
    case TypeItems::hoverbike:
      StartTimedItem(codeItem);
      SetLaneFollowItem(pointXItems);
      Modules::distanceEnemy = 2;
      CreateEffectItemFly(1.0f);
      SetAniAddCable();
      // As with the jetpack, the jump comes after SetAniAddCable has cleared the rocket and
      // trampoline flags, which JumpHero tests before the cable.
      JumpHero();
      break;
    case TypeItems::balloon:
      RunBalloonItem(pointXItems);
      break;
    case TypeItems::roadBonus:
      RunBonusItem(pointXItems);
      break;
    case TypeItems::boxBonus:
      EatBonusBox();
      break;
    case TypeItems::missions:
      EatItemMissions();
      break;
    case TypeItems::challenge:
      EatTextChallenge();
      break;
    default:
      break;  // gates and markers: nothing
  }
}

void HeroController::StartTimedItem(TypeItems codeItem) {
  // Meant for kinds whose row has a flag, since it is read through the pointer without a test.
  const ItemKind& row = ItemKinds::Of(codeItem);
  // A second pickup of a running power-up only restarts its panel.
  if (!*row.flag)
    for (const WornModel& worn : row.worn)
      if (worn.model) Modules::SetModelUseItem(gameObject(), codeBody, worn.model->Get(), worn.name, true);
  *row.flag = true;
  // Called on a repeat pickup too, and this is what restarts the countdown.
  Modules::SetPanelShowItem(codeItem, Icon(codeItem));
}

void HeroController::UpdateXPoint() {
  Modules::SetText(Modules::textXPointPlay.Get(), "x" + std::to_string(Modules::xPointPlayer));
}

void HeroController::AudoHideChallenge() {
  if (GameObject* panel = Modules::panelChallenge.Get()) panel->SetActive(false);
}

void HeroController::SetBackObjectFollow() {
  if (CameraController* camera = CameraController::Current()) {
    camera->SetObjectFollow(Modules::mainCharacter.Get());
    camera->ResetTimeFollow();
  }
  // The gate belongs to a pooled segment: it goes back there, hidden,
  // rather than being lost to the pool.
  if (GameObject* gate = itemCamera.Get()) {
    // If the segment has gone in the meantime, the gate is left without a parent. Its place in the
    // world is kept either way.
    GameObject* parent = itemCameraParent.Get();
    gate->transform().SetParent(parent ? &parent->transform() : nullptr, true);
    gate->SetActive(false);
  }
  itemCamera = nullptr;
  itemCameraParent = nullptr;
}

// ---- hoverboard ----------------------------------------------------------------------

void HeroController::UseSkis() {
  if (Modules::statusGame != StatusGame::play || Modules::useBonus || !CheckAniAllowSkis() || Modules::totalSkis < 1)
    return;
  // During the guide the board is refused before step 4. At step 4 StepGuideSkis moves on to step
  // 5 or, without a head start in stock, ends the guide; the second test lets the board through in
  // both cases.
  if (Modules::gameGuide == "YES") {
    if (Modules::stepGuide == 4) StepGuideSkis();
    if (Modules::gameGuide == "YES" && Modules::stepGuide != 5) return;
  }
  PlaySound(Modules::audioUpSkis);
  Modules::SetPanelShowItem(TypeItems::hoverboard, Icon(TypeItems::hoverboard));
  Modules::useSkis = true;
  // Taken off before SaveSkis, so the saved stock no longer holds the board in use.
  Modules::totalSkis -= 1;
  Modules::SaveSkis();
  skisNow = Modules::SetModelUseItem(gameObject(), codeBody, mySkis.Get(), "Skis", true);
  // The ground styles change to their board twins even when the calling clip plays first, so
  // typeAniRun already names the run that belongs after it. Other styles are left alone.
  if (typeAniRun == TypeAniRun::runNormal)
    typeAniRun = TypeAniRun::runSkis;
  else if (typeAniRun == TypeAniRun::runMagnet)
    typeAniRun = TypeAniRun::runSkisMagnet;
  // A hero without a calling clip goes straight to its riding clip.
  if (!aniCallSkis.empty() && aniHero.Get() && aniHero->GetState(aniCallSkis))
    CallAniNew(aniCallSkis, TypeAniRun::callSkis, false, 1.0f, 0.0f, -1.0f);
  else
    StartRunClip(typeAniRun);
  ResetDown(false, false);
}

void HeroController::RemoveSkisItem(bool setAni) {
  Modules::useSkis = false;
  Modules::RemoveModelUseItem(gameObject(), "Skis");
  skisNow = nullptr;
  // A flight style is not changed here, so a board that runs out in the air doesn't disturb the
  // flight; SetAniAfterFall later finds useSkis off and picks a run without the board.
  if (typeAniRun == TypeAniRun::runSkisMagnet)
    typeAniRun = TypeAniRun::runMagnet;
  else if (typeAniRun == TypeAniRun::runSkis)
    typeAniRun = TypeAniRun::runNormal;
  // Each contact clears the clip marker while the riding clip loops on, so
  // the run clip takes over whenever no jump, side move or roll is under way.
  const bool running =
      CheckAniRunBasic() || (mesAniRunNow == TypeAniRun::none && doneJumpHero && doneMoveLeftRight && !isDown);
  if (setAni && running) StartRunClip(typeAniRun);
  ResetDown(false, false);
}

void HeroController::RebornSkis() {
  engine::RestartParticles(Modules::parSkisCollider.Get());
  PlaySound(Modules::audioParColSkis);
  if (engine::PhysicsWorld* physics = engine::PhysicsWorld::Of(world())) {
    std::vector<engine::Collider*> near;
    // The cleared range grows with the game speed, as a faster hero reaches the next barrier
    // sooner: 20 at speed 1.5 clears 30.
    physics->OverlapSphere(Position(), Modules::rangeReborn * Modules::speedGame, near);
    // The list holds references that turn null, because clearing one object may take another in
    // the list with it. The hero and what hangs under it are left out, or it would clear itself.
    std::vector<engine::Ref<GameObject>> objects;
    for (engine::Collider* c : near)
      if (c->gameObject() != gameObject() && !c->gameObject()->transform().IsChildOf(&transform()))
        objects.emplace_back(c->gameObject());
    for (const auto& r : objects) {
      GameObject* o = r.Get();
      if (!o) continue;
      // The item code gets the first try; the hook is asked only about objects it did not handle.
      if (!ItemInformation::ClearForReborn(*o) && GameHooks::clearForReborn) GameHooks::clearForReborn(*o);
    }
  }
  // The board is ended through its countdown panel, so the panel goes along with the power-up.
  PanelShowUseItem::ForEachRunning([](PanelShowUseItem* p) {
    if (p->codeItemNow == TypeItems::hoverboard) p->RemovePanel(true);
  });
  Modules::distanceEnemy = 2;
  statusHero = StatusHero::run;
}

// ---- other timed power-ups -----------------------------------------------------------

void HeroController::RemoveProgress(TypeItems codeItem) {
  // Does nothing when no panel of that kind is running. The flights call it at their start, so the
  // countdown of an earlier flight can't run on into the new one.
  PanelShowUseItem::ForEachRunning([&](PanelShowUseItem* p) {
    if (p->codeItemNow == codeItem) p->RemovePanel(true);
  });
}

void HeroController::RemovePowerItem() {
  Modules::usePower = false;
  // Goes by the names in the same row that StartTimedItem wears from, so a model added to that row
  // is also taken off here.
  for (const WornModel& worn : ItemKinds::Of(TypeItems::sneaker).worn)
    if (worn.name) Modules::RemoveModelUseItem(gameObject(), worn.name);
}

// A form without a parameter, as the routines registered in DeclarePowerUps have none; the same
// holds for RemoveSkisItemAni.
void HeroController::RemoveMagnetItemAni() { RemoveMagnetItem(true); }

void HeroController::RemoveSkisItemAni() { RemoveSkisItem(true); }

void HeroController::RemoveXPointItem() {
  // Takes off the amount stored at the pickup rather than halving, so a booster bought meanwhile
  // is kept: 5 doubled to 10, plus 1, ends at 6. The flag is cleared afterwards, so a second call
  // takes nothing.
  if (Modules::useXPoint) {
    Modules::xPointPlayer -= Modules::numberXpoint;
    UpdateXPoint();
  }
  Modules::useXPoint = false;
}

namespace {
// Each style's magnet twin: 2 <-> 3, 4 <-> 5, 6 <-> 7, 8 <-> 9.
TypeAniRun MagnetStyle(TypeAniRun style, bool on) {
  const int s = static_cast<int>(style);
  if (s < static_cast<int>(TypeAniRun::runNormal) || s > static_cast<int>(TypeAniRun::runCableMagnet)) return style;
  // Relies on the order of TypeAniRun: from 2 to 9 the even styles are plain and the odd ones have
  // the magnet. Style 4 switched on gives 5, and 5 switched on stays 5. Styles outside that range,
  // such as the trampoline's, come back unchanged.
  const bool isMagnet = s % 2 == 1;
  if (on && !isMagnet) return static_cast<TypeAniRun>(s + 1);
  if (!on && isMagnet) return static_cast<TypeAniRun>(s - 1);
  return style;
}
}  // namespace

void HeroController::SetAniAddMagnet() {
  const TypeAniRun next = MagnetStyle(typeAniRun, true);
  // An unchanged style doesn't start its clip again, so a second magnet causes no jerk in the run.
  if (next != typeAniRun) {
    typeAniRun = next;
    StartRunClip(typeAniRun);
  }
  ResetDown(false, false);
}

void HeroController::RemoveMagnetItem(bool setAni) {
  Modules::useMagnet = false;
  Modules::RemoveModelUseItem(gameObject(), "Magnet");
  // Without setAni the magnet is gone but typeAniRun keeps its style, so the caller has to choose
  // the next one.
  if (!setAni) return;
  const TypeAniRun next = MagnetStyle(typeAniRun, false);
  if (next != typeAniRun) {
    typeAniRun = next;
    StartRunClip(typeAniRun);
  }
}

void HeroController::SetAniAfterFall() {
  // The flight has overwritten the ground style, so it is built again from the flags. No clip
  // starts here: EndFlightStyle has just begun the fall clip, and this names the run that comes
  // after it.
  if (Modules::useSkis)
    typeAniRun = Modules::useMagnet ? TypeAniRun::runSkisMagnet : TypeAniRun::runSkis;
  else
    typeAniRun = Modules::useMagnet ? TypeAniRun::runMagnet : TypeAniRun::runNormal;
}
