/*
 * Resets and restarts a run on the shared static registry, and holds small helpers for scene
 * objects. ResetGame() puts run values back first, then calls the hooks and refreshes the panels;
 * RebornGame() changes only what a continued run needs and keeps score, coins and speed. Both take
 * their defaults from one Defaults object, expanded from the same value lists as the registry. The
 * floating "+N" labels come from a pool shared by PrepareEffectAddPoint() and
 * ShowPanelEffectAddPoint(). Scene references may be empty, and the routines then skip that step.
 */
#include "game/base/Modules.h"
#include "game/base/GameHooks.h"
#include "game/base/GameTexts.h"
#include "game/base/UiControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"

using engine::GameObject;

// Service addresses return to the built-in bases and scene references become empty as well, so
// both have to be set again afterwards.
void Modules::ResetToDefaults() {
#define ZEM_MODULES_RESET(type, name, value) name = value;
  ZEM_MODULES_ALL(ZEM_MODULES_RESET)
#undef ZEM_MODULES_RESET
}

void Modules::SetServiceAddresses(const std::string& scoreBase, const std::string& linkBase) {
  // A base is written with or without its closing "/": join with exactly one.
  auto trimmed = [](std::string s) {
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
  };
  const std::string scoreServiceBase = trimmed(scoreBase), linkServiceBase = trimmed(linkBase);
  // The same paths stand in ZEM_MODULES_ADDRESSES for the defaults, so a changed path must be
  // changed in both places.
  linkPost = scoreServiceBase + "/PostScoreZR.php";
  linkGet = scoreServiceBase + "/GetScoreZR.php";
  linkGetCountry = scoreServiceBase + "/GetScoreCountryZR.php";
  linkGetDataMultiplayer = scoreServiceBase + "/GetDataMultiplayerZR.php";
  linkGetMissions = scoreServiceBase + "/GetMissions.php";
  linkGetChallenge = scoreServiceBase + "/GetChallenge.php";
  linkChange = linkServiceBase + "/Others/ChangeLink.php";
  linkIconGame = linkServiceBase + "/Others/IconGame.png";
}

namespace {

void Deactivate(const GameObjectRef& ref) {
  if (GameObject* o = ref.Get()) o->SetActive(false);
}

void HideChildren(const GameObjectRef& ref) {
  GameObject* parent = ref.Get();
  if (!parent) return;
  for (engine::Transform* child : parent->transform().children()) child->gameObject()->SetActive(false);
}

void DestroyChildren(const GameObjectRef& ref) {
  GameObject* parent = ref.Get();
  if (!parent) return;
  for (engine::Transform* child : parent->transform().children()) parent->world().Destroy(child->gameObject());
}

}  // namespace

void Modules::SetText(GameObject* label, const std::string& text) {
  if (!label) return;
  if (auto* t = label->GetComponent<engine::Text>()) t->text = text;
}

namespace {
// The registry's defaults as its value lists give them, so a run's reset
// cannot drift from them.
struct Defaults {
  // The address defaults name these two constants unqualified, so they must exist in this scope
  // for the expansion below to compile.
  static constexpr const char* kScoreServiceBase = Modules::kScoreServiceBase;
  static constexpr const char* kLinkServiceBase = Modules::kLinkServiceBase;
#define ZEM_MODULES_DEFAULT(type, name, value) type name = value;
  ZEM_MODULES_ALL(ZEM_MODULES_DEFAULT)
#undef ZEM_MODULES_DEFAULT
};
// Built once from the value lists, not from the live fields, so later changes to Modules do not
// reach it.
const Defaults& Default() {
  static const Defaults d;
  return d;
}
}  // namespace

#define ZEM_RESET(name) Modules::name = Default().name

namespace {
// No power-up runs at a run's start or after a save-me.
void ResetPowerUps() {
  ZEM_RESET(speedAddMoreUse);
  ZEM_RESET(useSkis);
  ZEM_RESET(usePower);
  ZEM_RESET(useMagnet);
  ZEM_RESET(useRocket);
  ZEM_RESET(useJumper);
  ZEM_RESET(useXPoint);
  ZEM_RESET(useCable);
  // No ItemKinds row points at this flag, so a loop over that table would miss it.
  ZEM_RESET(useBonus);
}
}  // namespace

// Fields are named one by one, so a newly added run value carries over into the next run until it
// is listed here.
void Modules::ResetGame() {
  ZEM_RESET(statusGame);
  ZEM_RESET(startBonusRoad);
  ZEM_RESET(speedGame);
  ZEM_RESET(coinPlayer);
  ZEM_RESET(scorePlayer);
  ZEM_RESET(xPointPlayer);
  ZEM_RESET(numberXpoint);
  ResetPowerUps();
  ZEM_RESET(allowUseHoverbike);
  ZEM_RESET(distanceEnemy);
  ZEM_RESET(timeSaveMe);
  ZEM_RESET(totalMysteryBox);
  ZEM_RESET(pitchCoin);
  ZEM_RESET(oldTime);
  ZEM_RESET(showScorePlay);
  ZEM_RESET(runBanked);
  ZEM_RESET(runGameOverEffect);
  ZEM_RESET(getPointFirst);

  if (GameHooks::resetMissions) GameHooks::resetMissions();
  if (GameHooks::resetChallenge) GameHooks::resetChallenge();

  Deactivate(panelCrackGlass);
  if (GameObject* holder = listResources.Get(); holder && GameHooks::reloadRivals) GameHooks::reloadRivals(*holder);

  for (const GameObjectRef* panel : {&panelHighScoreNow, &panelViewEnemy, &panelBonus, &panelBGEffectBonus,
                                     &panelTextEffectBonus, &panelTextEffectWinLose, &parentResultOnline})
    Deactivate(*panel);

  if (GameObject* guide = panelGameGuide.Get(); guide && gameGuide == "YES") {
    stepGuide = 0;
    for (engine::Transform* child : guide->transform().children()) child->gameObject()->SetActive(true);
    SetText(GetChildObject(guide, "TextGuide"), GameTexts::Get("playSwipeLeft"));
    if (GameObject* arrow = GetChildObject(guide, "ArrowGuide"))
      arrow->transform().SetRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    // The loop above has switched every direct child on, so this comes after it; only the picture
    // goes off, the object stays active.
    if (GameObject* icon = GetChildObject(guide, "IconItemBuy"))
      if (auto* picture = icon->GetComponent<engine::Image>()) picture->SetEnabled(false);
  }

  // The booster buttons are kept for the next run (see PageMainGame::PrepareButtonItemBuys).
  HideChildren(containButtonBuy);
  DestroyChildren(containMesItems);

  // Must come after the reset of xPointPlayer, so that the label reads "x1" and not the last run's
  // multiplier.
  SetText(textXPointPlay.Get(), "x" + std::to_string(xPointPlayer));

  if (GameObject* pool = poolOthers.Get(); pool && GameHooks::resetCollectibles) GameHooks::resetCollectibles(*pool);

  // Cleared last, so the hooks called above still see the value the previous run left.
  ZEM_RESET(startViewOnline);
}

void Modules::RebornGame() {
  statusGame = StatusGame::play;
  ResetPowerUps();
  distanceEnemy = 2;  // the chaser comes back close after a save-me
  // ResetGame() puts this back to 0. HandleReborn() charges 2^timeSaveMe keys, so successive saves
  // in one run cost 1, 2, 4 and so on.
  timeSaveMe += 1;
  Deactivate(panelCrackGlass);
  ZEM_RESET(runGameOverEffect);
  ZEM_RESET(getPointFirst);
}

#undef ZEM_RESET

int Modules::SecondsToTimePerFrame(int seconds) {
  // Kept in 32-bit floats on purpose: 3 / 0.02f must come out as 150, not 151.
  const float steps = static_cast<float>(seconds) / engine::Time::fixedDeltaTime();
  // A part of a step counts as a whole one. In doubles, 3 / 0.02f is about 150.000003, which this
  // would round up to 151.
  return static_cast<int>(std::ceil(steps));
}

// "407" runs through 4, 40 and 407, and an empty text gives 0. A minus sign counts as -3, so "-5"
// would come out as -25.
int Modules::IntParseFast(const std::string& value) {
  // Unsigned so that an over-long text wraps instead of overflowing.
  uint32_t result = 0;
  for (char c : value)
    result = result * 10u + static_cast<uint32_t>(static_cast<int>(static_cast<unsigned char>(c)) - '0');
  return static_cast<int>(result);
}

GameObject* Modules::GetChildObject(GameObject* obj, const std::string& name) {
  return obj ? obj->FindDescendant(name) : nullptr;
}

// A child named in nameStop keeps its state together with its whole subtree, because the recursion
// never enters it. The name of obj itself is not tested.
void Modules::SetAllRenderer(GameObject* obj, const std::vector<std::string>& nameStop, bool on) {
  if (!obj) return;
  for (engine::Component* c : obj->Components())
    if (auto* r = dynamic_cast<engine::Renderer*>(c)) r->SetEnabled(on);
  for (engine::Transform* child : obj->transform().children()) {
    GameObject* g = child->gameObject();
    if (std::find(nameStop.begin(), nameStop.end(), g->name) == nameStop.end()) SetAllRenderer(g, nameStop, on);
  }
}

void Modules::SetLayer(GameObject* obj, const std::string& layerName, bool includeChildren) {
  if (!obj) return;
  obj->SetLayerByName(layerName);
  if (!includeChildren) return;
  for (engine::Transform* child : obj->transform().children()) SetLayer(child->gameObject(), layerName, true);
}

namespace {
// Copies of panelEffectAddPoint are kept and hidden rather than destroyed, so
// a pickup in play copies nothing.
struct ShownEffect {
  GameObjectRef copy;
  // Only compared with the current template, never dereferenced, so it may outlive that object.
  const GameObject* from;
  // Game time from which the copy may be reused. Being hidden is not enough: a copy hidden early
  // can still have its DeactivateLater() pending, which would cut the next showing short.
  double freeAt;
};
std::vector<ShownEffect>& ShownEffects() {
  static std::vector<ShownEffect> shown;
  return shown;
}
GameObject* NewEffectCopy(GameObject* original, const engine::Vec3& location, double freeAt) {
  GameObject* copy = original->world().Instantiate(original, location, original->transform().rotation());
  // Entries whose object has since been destroyed are dropped whenever a new one joins, so dead
  // ones do not pile up.
  std::erase_if(ShownEffects(), [](const ShownEffect& s) { return !s.copy.Get(); });
  ShownEffects().push_back({copy, original, freeAt});
  return copy;
}
}  // namespace

// Tops the pool up to count: with 4 living copies of the template and a count of 10 it makes 6,
// and a second call makes none.
void Modules::PrepareEffectAddPoint(int count) {
  GameObject* original = panelEffectAddPoint.Get();
  if (!original) return;
  // Without the clamp a negative count would turn into a huge size.
  ShownEffects().reserve(static_cast<size_t>(std::max(count, 0)) + 8);
  int have = 0;
  for (const ShownEffect& s : ShownEffects())
    if (s.copy.Get() && s.from == original) ++have;
  // Hidden and free from time 0, so the copy passes the reuse test of ShowPanelEffectAddPoint() at
  // once.
  for (; have < count; ++have) NewEffectCopy(original, engine::Vec3(0.0f), 0.0)->SetActive(false);
  // The run's floating pluses are put under this holder: room for all of them.
  if (GameObject* holder = containEffectAddPoint.Get())
    holder->transform().ReserveChildren(holder->transform().childCount() + count + 8);
}

// Takes the first hidden copy of the current template whose time is up, else makes one that joins
// the pool, so a busy moment enlarges the pool and no label is lost.
void Modules::ShowPanelEffectAddPoint(int pointAdd, const engine::Vec3& location, GameObject* parent,
                                      float timeDestroy) {
  GameObject* original = panelEffectAddPoint.Get();
  if (!original) return;
  const double now = engine::Time::time();
  GameObject* copy = nullptr;
  for (ShownEffect& s : ShownEffects())
    if (GameObject* c = s.copy.Get(); c && s.from == original && !c->activeSelf() && now >= s.freeAt) {
      copy = c;
      s.freeAt = now + timeDestroy;
      break;
    }
  if (copy) {
    // A reused copy still hangs under its last parent, so it is moved even when parent is null.
    // The position is set afterwards because it is relative to the new parent.
    copy->transform().SetParent(parent ? &parent->transform() : nullptr, false);
    copy->transform().SetLocalPosition(location);
    copy->transform().SetLocalRotation(original->transform().rotation());
    copy->SetActive(true);
  } else {
    copy = NewEffectCopy(original, location, now + timeDestroy);
    // Local placement kept: the location is taken relative to the parent.
    if (parent) copy->transform().SetParent(&parent->transform(), false);
  }
  char label[16];
  // The longest int takes 11 characters, so with the plus sign and the terminator 13 of the 16
  // bytes are used.
  std::snprintf(label, sizeof label, "+%d", pointAdd);
  SetText(GetChildObject(copy, "TextXPoint"), label);
  // Uses the same delay as freeAt, so the copy is hidden and becomes reusable at about the same
  // time.
  copy->world().DeactivateLater(copy, timeDestroy);
}

void Modules::SetAllowHoverbike(bool valueSet) {
  if (allowUseHoverbike == valueSet) return;
  // Set before the button holder is looked up, so the flag holds even when there is no run screen
  // to update.
  allowUseHoverbike = valueSet;
  GameObject* holder = containButtonBuy.Get();
  if (!holder) return;
  for (engine::Transform* child : holder->transform().children()) {
    // A booster button is named by its code (see CallButtonItemBuy).
    if (child->gameObject()->name != "headStart") continue;
    GameObject* lock = GetChildObject(child->gameObject(), "IconLock");
    if (!lock) continue;
    // The lock shows the opposite of the flag: valueSet false makes it visible.
    UiControl::ShowPicture(lock, !valueSet);
    for (engine::Transform* part : lock->transform().children()) part->gameObject()->SetActive(!valueSet);
  }
}
