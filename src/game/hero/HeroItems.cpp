// What the hero wears for its power-ups, the three flights, and the
// clean-up of a revival.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/ParticleEmitter.h"
#include "engine/core/World.h"
#include "game/base/ItemKinds.h"
#include "game/base/Modules.h"
#include "game/hero/HeroController.h"
#include "game/hero/ItemAddHero.h"
#include "game/hero/PanelShowUseItem.h"
#include "game/world/HighItemsController.h"

using engine::GameObject;
using engine::Vec3;

// ---- worn models ------------------------------------------------------------------------

namespace {
// Models hang under the body model's own object when it has one, so they
// turn with it; otherwise under the hero.
GameObject* Holder(GameObject* parent, const std::string& codeBody) {
  if (GameObject* body = Modules::GetChildObject(parent, codeBody)) return body;
  return parent;
}

// Every worn copy with the model it was copied from. A removed copy is kept
// hidden and worn again the next time that model is asked for, so a power-up
// taken in the middle of a run creates nothing.
struct WornCopy {
  engine::Ref<GameObject> copy, source;
  bool spare = false;
};

std::vector<WornCopy>& WornCopies() {
  static std::vector<WornCopy> copies = [] {
    std::vector<WornCopy> v;
    v.reserve(32);
    return v;
  }();
  return copies;
}

// Drops the entries of copies that went with their scene or hero.
void ForgetGone() {
  auto& v = WornCopies();
  v.erase(std::remove_if(v.begin(), v.end(), [](const WornCopy& w) { return !w.copy || !w.source; }), v.end());
}

GameObject* TakeSpare(const GameObject* source) {
  ForgetGone();
  for (WornCopy& w : WornCopies())
    if (w.spare && w.source.Get() == source && !w.copy->IsDestroyQueued()) {
      w.spare = false;
      return w.copy.Get();
    }
  return nullptr;
}

// Where the spares wait: a hidden object of the hero's scene, made on first use.
GameObject* SpareHolder(engine::World& world) {
  static engine::Ref<GameObject> holder;
  if (!holder || holder->IsDestroyQueued() || &holder->world() != &world) {
    holder = world.CreateObject("WornModelSpares");
    holder->SetActive(false);
  }
  return holder.Get();
}
}  // namespace

GameObject* Modules::SetModelUseItem(GameObject* parent, const std::string& codeBody, GameObject* item,
                                     const std::string& nameItem, bool autoScale) {
  if (!parent || !item) return nullptr;
  if (GameObject* worn = GetChildObject(parent, nameItem); worn && !worn->IsDestroyQueued()) {
    worn->SetActive(true);
    return worn;
  }
  // A template with placements hangs from its bone on this body, or not at
  // all; one without keeps its own placement under the body.
  const SetupItemBody* setup = nullptr;
  if (const auto* placements = item->GetComponent<ItemAddHero>()) {
    setup = placements->For(codeBody);
    if (!setup) return nullptr;
  }
  GameObject* holder = setup ? GetChildObject(parent, setup->nameBoneAdd) : Holder(parent, codeBody);
  if (!holder) return nullptr;
  GameObject* copy = TakeSpare(item);
  if (copy) {
    copy->transform().SetParent(&holder->transform(), false);
  } else {
    copy = parent->world().Instantiate(item, holder);
    WornCopies().push_back({copy, item, false});
  }
  copy->name = nameItem;
  if (setup) {
    copy->transform().SetLocalPosition(setup->localPoint);
    copy->transform().SetLocalRotation(engine::QuatFromEuler(setup->localAngle));
    copy->transform().SetLocalScale(item->transform().localScale());
    if (autoScale) copy->transform().SetLocalScale(copy->transform().localScale() * setup->localScale);
  } else {
    copy->transform().SetLocalPosition(item->transform().localPosition());
    copy->transform().SetLocalRotation(item->transform().localRotation());
    if (autoScale) copy->transform().SetLocalScale(item->transform().localScale());
  }
  copy->SetActive(true);
  return copy;
}

namespace {
// One put-away copy of `item`, unless one waits already.
void PrepareSpare(engine::World& world, GameObject* item) {
  const auto& copies = WornCopies();
  if (std::any_of(copies.begin(), copies.end(), [&](const WornCopy& w) { return w.spare && w.source.Get() == item; }))
    return;
  WornCopies().push_back({world.Instantiate(item, SpareHolder(world)), item, true});
}
}  // namespace

void Modules::PrepareUseItems() {
  GameObject* hero = mainCharacter.Get();
  if (!hero) return;
  engine::World& world = hero->world();
  const auto* controller = hero->GetComponent<HeroController>();
  ForgetGone();
  for (const ItemKind& row : ItemKinds::All()) {
    for (const WornModel& worn : row.worn) {
      if (!worn.name) continue;
      // A row without a template wears the hero's own model; only the board is made ahead.
      GameObject* item = worn.model ? worn.model->Get() : nullptr;
      if (!worn.model && row.kind == TypeItems::hoverboard && controller) item = controller->mySkis.Get();
      if (item) PrepareSpare(world, item);
    }
  }
  // Up to three power-ups count at once on either side.
  PanelShowUseItem::PrepareSpares(3);
}

void Modules::RemoveModelUseItem(GameObject* parent, const std::string& nameItem) {
  if (!parent) return;
  // Every copy of that name goes, and at once: a new one may be worn next.
  while (GameObject* worn = GetChildObject(parent, nameItem)) {
    worn->SetActive(false);
    auto& copies = WornCopies();
    auto known = std::find_if(copies.begin(), copies.end(), [&](const WornCopy& w) { return w.copy.Get() == worn; });
    if (known != copies.end() && known->source) {
      worn->transform().SetParent(&SpareHolder(parent->world())->transform(), false);
      known->spare = true;
    } else {
      worn->transform().SetParent(nullptr, false);
      parent->world().Destroy(worn);
    }
  }
}

GameObject* Modules::HideModelUseItem(GameObject* parent, const std::string& nameItem) {
  GameObject* worn = parent ? GetChildObject(parent, nameItem) : nullptr;
  if (worn) worn->SetActive(false);
  return worn;
}

// ---- flights -------------------------------------------------------------------------

void HeroController::SetLaneFollowItem(float pointItems) {
  const int n = static_cast<int>(std::lround(pointItems));
  const int lane = n <= -2 ? -1 : (n >= 2 ? 1 : 0);
  numberLaneOld = numberLaneNew = lane;
  const Vec3 p(static_cast<float>(lane) * moveLeftRight, Position().y, 0.0f);
  SetPosition(p);
  oldPointBefore = p;
}

namespace {
void SetEmitting(GameObject* par, bool on) {
  if (!par) return;
  if (on) par->SetActive(true);
  // Walked in place: a flight's start and end allocate nothing.
  par->ForEachComponentInChildren<engine::ParticleEmitter>(
      [on](engine::ParticleEmitter* e) { on ? e->Play() : e->Stop(false); }, true);
}
}  // namespace

void HeroController::CreateEffectItemFly(float speedMore) {
  Modules::speedAddMoreUse = Modules::speedAddUseRocket * speedMore;
  SetEmitting(Modules::parSpeedFly.Get(), true);
  ReadOrigin();
  if (GameObject* box = myCollider.Get()) {
    Vec3 s = box->transform().localScale();
    s.x = 2.0f * originScaleX;  // a wider box sweeps up the air lines beside the hero
    box->transform().SetLocalScale(s);
  }
}

void HeroController::RemoveEffectItemFly() {
  Modules::speedAddMoreUse = 1.0f;
  SetEmitting(Modules::parSpeedFly.Get(), false);
  ReadOrigin();
  if (GameObject* box = myCollider.Get()) {
    Vec3 s = box->transform().localScale();
    s.x = originScaleX;
    box->transform().SetLocalScale(s);
  }
}

void HeroController::SetAniAddRocket() {
  RemoveProgress(TypeItems::hoverbike);
  if (GameObject* board = Modules::HideModelUseItem(gameObject(), "Skis")) skisHide = board;
  if (Modules::useCable) {
    Modules::useCable = false;
    Modules::RemoveModelUseItem(gameObject(), "Cable");
  }
  Modules::useJumper = false;
  typeAniRun = Modules::useMagnet ? TypeAniRun::runRocketMagnet : TypeAniRun::runRocket;
  StartRunClip(typeAniRun);
}

void HeroController::SetAniAddCable() {
  RemoveProgress(TypeItems::jetpack);
  if (GameObject* board = Modules::HideModelUseItem(gameObject(), "Skis")) skisHide = board;
  if (Modules::useRocket) {
    Modules::useRocket = false;
    Modules::RemoveModelUseItem(gameObject(), "Rocket");
  }
  Modules::useJumper = false;
  typeAniRun = Modules::useMagnet ? TypeAniRun::runCableMagnet : TypeAniRun::runCable;
  StartRunClip(typeAniRun);
}

void HeroController::SetAniAddJumper() {
  RemoveProgress(TypeItems::jetpack);
  RemoveProgress(TypeItems::hoverbike);
  if (GameObject* board = Modules::HideModelUseItem(gameObject(), "Skis")) skisHide = board;
  // Both also switch the flight effect off, the trampoline's own included:
  // a bounce taken in a flight runs at the normal world speed.
  if (Modules::useCable) RemoveCableItem(false);
  if (Modules::useRocket) RemoveRocketItem(false);
  typeAniRun = TypeAniRun::runJumper;
  CallAniNew(aniRunJumper, TypeAniRun::runJumper, false, 1.0f, 0.0f, -1.0f);
  ResetDown(false, false);
}

namespace {
void EndFlightStyle(HeroController& hero, bool setAni, const AniClip& clip, TypeAniRun fallType) {
  if (setAni) {
    hero.CallAniNew(clip, fallType, false, 1.0f, 0.0f, -1.0f);
    hero.SetAniAfterFall();
  }
  hero.RemoveEffectItemFly();
  if (HighItemsController* high =
          Modules::poolOthers.Get() ? Modules::poolOthers.Get()->GetComponent<HighItemsController>() : nullptr)
    high->ResetAllItems();
}
}  // namespace

void HeroController::RemoveJumperItem(bool setAni) {
  Modules::useJumper = false;
  EndFlightStyle(*this, setAni && typeAniRun == TypeAniRun::runJumper, aniFallJumper, TypeAniRun::fallJumper);
}

void HeroController::RemoveRocketItem(bool setAni) {
  Modules::useRocket = false;
  Modules::RemoveModelUseItem(gameObject(), "Rocket");
  const bool style = typeAniRun == TypeAniRun::runRocket || typeAniRun == TypeAniRun::runRocketMagnet;
  EndFlightStyle(*this, setAni && style, aniFallRocket, TypeAniRun::fallRocket);
}

void HeroController::RemoveCableItem(bool setAni) {
  Modules::useCable = false;
  Modules::RemoveModelUseItem(gameObject(), "Cable");
  const bool style = typeAniRun == TypeAniRun::runCable || typeAniRun == TypeAniRun::runCableMagnet;
  EndFlightStyle(*this, setAni && style, aniFallCable, TypeAniRun::fallCable);
}

// ---- revival -------------------------------------------------------------------------

void HeroController::ResetItemUse() {
  for (const ItemKind& row : ItemKinds::All())
    for (const WornModel& worn : row.worn)
      if (worn.name) Modules::RemoveModelUseItem(gameObject(), worn.name);
  skisNow = nullptr;
  if (Modules::useXPoint) {
    Modules::xPointPlayer -= Modules::numberXpoint;
    UpdateXPoint();
  }
}
