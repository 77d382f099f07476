/*
 * Decides whether a collectible shows when it is placed, then runs it until it is passed.
 * CallStart applies the game state and the chance, picks the model for goal items, and sets
 * startNow last; until then OnFixedUpdate does nothing. Coin-like items start with their children
 * off, and OnFixedUpdate reveals them once they are near enough, with a sparkle from
 * HighItemsController. ResetItem stops the item before it is put away or used again.
 */
#include "game/world/ItemInformation.h"

#include <limits>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/base/Modules.h"
#include "game/world/BarrierController.h"
#include "game/world/HighItemsController.h"
#include "game/world/MoveToMagnet.h"
#include "game/world/PlacementRule.h"

using engine::GameObject;

const std::vector<std::string>* engine::EnumNames<TypeItems>::Get() {
  // Static, so the pointer handed out stays valid after the call.
  static const std::vector<std::string> names = {"coin",       "key",       "sneaker",    "magnet",       "jetpack",
                                                 "trampoline", "xpoint",    "hoverboard", "scoreBooster", "headStart",
                                                 "mysteryBox", "hoverbike", "balloon",    "missions",     "challenge",
                                                 "nextGate",   "roadBonus", "boxBonus",   "startTunner",  "endTunner"};
  return &names;
}

void ItemInformation::Declare(engine::TypeBuilder<ItemInformation>& t) {
  t.Field("typeItem", &ItemInformation::typeItem)
      .Field("percentShow", &ItemInformation::percentShow)
      .Field("objectOther", &ItemInformation::objectOther)
      .Field("pointFllow", &ItemInformation::pointFllow)
      .Field("meshShow", &ItemInformation::meshShow)
      .Field("speedRotate", &ItemInformation::speedRotate)
      .Field("heightItem", &ItemInformation::heightItem)
      .Field("valueText", &ItemInformation::valueText)
      .Field("indexText", &ItemInformation::indexText)
      .Routine("CallStart", &ItemInformation::CallStart)
      .Routine("ResetItem", &ItemInformation::ResetItem);
}

void ItemInformation::SetChildrenShown(bool on) {
  for (engine::Transform* c : transform().children()) c->gameObject()->SetActive(on);
}

bool ItemInformation::SetGoalModel(GameObject* model) {
  if (!model) return false;
  // The earlier model goes first, so an item placed many times does not pile up copies. A null
  // model has already returned, leaving the earlier one in place.
  if (GameObject* old = meshShow.Get()) world().Destroy(old);
  GameObject* copy = world().Instantiate(model, gameObject());
  copy->transform().SetLocalPosition(engine::Vec3(0.0f));
  copy->SetActive(true);
  meshShow = copy;
  return true;
}

void ItemInformation::CallStart() {
  GameObject& self = *gameObject();
  // Cleared before the checks, so an item refused below does not keep running from its last
  // placement.
  startNow = false;
  if (Modules::gameGuide == "YES") {
    self.SetActive(false);
    return;
  }
  const bool go = MayShowOnPlacement(transform().position().z);
  // These refusals come before the chance is drawn, so they do not bring up objectOther; only a
  // lost draw does.
  if (!go || ((Modules::useRocket || Modules::useCable) && !heightItem) ||
      (typeItem == TypeItems::missions && Modules::dataMissionsUse.empty()) ||
      (typeItem == TypeItems::challenge && Modules::dataChallengeUse.empty())) {
    self.SetActive(false);
    return;
  }
  // A percentShow of 30 accepts draws 0 to 29; 100 accepts all of them and 0 none.
  if (engine::Random::Range(0, 100) >= percentShow) {
    if (GameObject* other = objectOther.Get()) ShowObjectOther(*other);
    self.SetActive(false);
    return;
  }
  if (CoinLike()) {
    SetChildrenShown(false);
    checkShowItems = true;
  }
  if (typeItem == TypeItems::challenge) {
    // The number of texts collected so far is the index of the next one needed: with two
    // collected, it is listTextRequire[2]. Past the end no element is read.
    indexText = static_cast<int>(Modules::listTextColect.size());
    valueText = indexText < static_cast<int>(Modules::listTextRequire.size())
                    ? Modules::listTextRequire[static_cast<size_t>(indexText)]
                    : std::string();
    GameObject* model = nullptr;
    for (const auto& entry : Modules::listChallenge)
      if (entry.value == valueText) {
        model = entry.model.Get();
        break;
      }
    // A challenge item needs a model to show at all, while a missions item without one goes on
    // with the mesh it has.
    if (!SetGoalModel(model)) {
      self.SetActive(false);
      return;
    }
  } else if (typeItem == TypeItems::missions) {
    const int i = Modules::indexItemMissions;
    if (i >= 0 && i < static_cast<int>(Modules::listMissions.size()))
      SetGoalModel(Modules::listMissions[static_cast<size_t>(i)].model.Get());
  }
  startNow = true;
}

// Stops the turning and the pending reveal but leaves the object's active state to the caller.
void ItemInformation::ResetItem() {
  startNow = false;
  if (GameObject* m = meshShow.Get()) m->transform().SetLocalRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void ItemInformation::OnFixedUpdate() {
  if (!startNow) return;
  if (GameObject* m = meshShow.Get(); m && m->activeSelf()) {
    // Every live collectible turns by the same step: its turn is made once.
    thread_local float madeFor = std::numeric_limits<float>::quiet_NaN();
    thread_local engine::Quat turn;
    const float degrees = speedRotate * engine::Time::fixedDeltaTime();
    // NaN differs from every number, so the first pass always makes the turn. Later it is remade
    // only when an item with another step comes by.
    if (degrees != madeFor) {
      madeFor = degrees;
      turn = engine::QuatFromEuler(engine::Vec3(0.0f, degrees, 0.0f));
    }
    m->transform().Rotate(turn);
  }
  const bool playing = Modules::statusGame == StatusGame::play;
  const float z = transform().position().z;
  if (playing && z <= -Modules::rangeHireBack) {
    gameObject()->SetActive(false);
    return;
  }
  if (!checkShowItems || MoveToMagnet::Pulling(*gameObject())) return;
  const bool flying = Modules::useRocket || Modules::useCable;
  // Items not marked heightItem wait while the hero flies, and marked ones wait until he flies or
  // has the jumper. With the jumper alone, both kinds may appear.
  if (heightItem ? !(Modules::useJumper || flying) : flying) return;
  float heroZ = 0.0f;
  if (GameObject* hero = Modules::mainCharacter.Get()) heroZ = hero->transform().position().z;
  // The reveal needs the item ahead of the hero and no further than rangeShowCoin along z; with
  // the hero at 0 and a range of 40, that is above 0 and up to 40.
  if (z > Modules::rangeShowCoin || z <= heroZ) return;
  if (Modules::reducedEffect < 2 && playing)
    if (GameObject* pool = Modules::poolOthers.Get())
      if (auto* high = pool->GetComponent<HighItemsController>()) high->PlayEffectCoin(*gameObject());
  // Runs even when the sparkle was skipped, so reduced effects never keep an item hidden. Clearing
  // the flag limits the reveal to once per placement.
  SetChildrenShown(true);
  checkShowItems = false;
}

// Gates and tunnel markers stay where they are: they are part of the road.
bool ItemInformation::ClearForReborn(GameObject& object) {
  auto* item = object.GetComponent<ItemInformation>();
  if (!item) return false;
  const TypeItems t = item->typeItem;
  if (t != TypeItems::nextGate && t != TypeItems::startTunner && t != TypeItems::endTunner) {
    item->ResetItem();
    object.SetActive(false);
  }
  // True means the object is an item, even when it is a gate or marker left standing.
  return true;
}
