/*
 * Lays a line of coins far ahead while a jumper, rocket or cable is in use, reusing the objects in
 * its lists instead of creating any. OnFixedUpdate measures the gap from the last coin, places the
 * next one, and after a drawn number of coins moves the line to another lane. Part-way through a
 * run it may also call PlaceItems to put items in the lanes beside the coins. When the flight
 * ends, everything laid is taken back once. The sparkle methods draw from separate pools and can
 * be called on their own.
 */
#include "game/world/HighItemsController.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/base/Modules.h"
#include "game/base/TypeItems.h"
#include "game/world/CreatePoolTerrains.h"
#include "game/world/ItemInformation.h"
#include "game/world/PlayParticle.h"
#include "game/world/TerrainController.h"

using engine::GameObject;
using engine::Vec3;

void HighItemsController::Declare(engine::TypeBuilder<HighItemsController>& t) {
  t.Field("heighItems", &HighItemsController::heighItems)
      .Field("farMaxItems", &HighItemsController::farMaxItems)
      .Field("rangeChange", &HighItemsController::rangeChange)
      .Field("percentItems", &HighItemsController::percentItems)
      .Field("listCoins", &HighItemsController::listCoins)
      .Field("listItems", &HighItemsController::listItems)
      .Field("listParCoins", &HighItemsController::listParCoins)
      .Field("listParEatCoins", &HighItemsController::listParEatCoins)
      .Field("listParEatItems", &HighItemsController::listParEatItems)
      .Field("distance", &HighItemsController::distance)
      .Routine("ResetAllItems", &HighItemsController::ResetAllItems);
}

namespace {

// A null reference counts as hidden too, so OnFixedUpdate tests for null separately before it
// places a coin.
bool Hidden(const GameObject* o) { return !o || !o->activeSelf(); }

PlayParticle* Sparkle(const engine::Ref<GameObject>& r) {
  GameObject* p = r.Get();
  return p ? p->GetComponent<PlayParticle>() : nullptr;
}

PlayParticle* FirstFree(const std::vector<engine::Ref<GameObject>>& pool) {
  for (const auto& r : pool)
    if (PlayParticle* par = Sparkle(r); par && !par->IsPlay()) return par;
  // With each sparkle busy the callers show nothing; the pool does not grow.
  return nullptr;
}

// Rounds halves to the even neighbour.
int RoundEven(float v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

void HighItemsController::OnCreate() {
  // Like the segment pool, the air lines are built once and outlive every scene.
  if (!transform().parent()) world().KeepAcrossScenes(gameObject());
  // Air items pop in with a sparkle too: the same room for it as the coins'.
  for (const auto* list : {&listCoins, &listItems})
    for (const auto& r : *list)
      if (GameObject* o = r.Get()) PrepareCollectibles(*o);
}

void HighItemsController::ResetAllItems() {
  for (auto* list : {&listCoins, &listItems})
    for (const auto& r : *list)
      if (GameObject* o = r.Get()) {
        if (auto* item = o->GetComponent<ItemInformation>()) item->ResetItem();
        // Back under the pool, so a recycled segment does not take it along.
        o->transform().SetParent(&transform(), true);
        o->SetActive(false);
      }
}

void HighItemsController::PlayEffectCoin(GameObject& on) {
  // A coin that still carries a free sparkle from an earlier pop-in takes
  // that one: a coin then never holds two, and its room for one child is
  // enough.
  PlayParticle* par = nullptr;
  for (const auto& r : listParCoins)
    if (PlayParticle* p = Sparkle(r); p && p->transform().parent() == &on.transform() && !p->IsPlay()) {
      par = p;
      break;
    }
  if (!par) par = FirstFree(listParCoins);
  if (!par) return;
  par->transform().SetParent(&on.transform(), false);
  par->transform().SetLocalPosition(Vec3(0.0f));
  par->Play(false);
}

void HighItemsController::PlayEffectEatCoins(const Vec3& point) {
  PlayParticle* par = FirstFree(listParEatCoins);
  if (!par) return;
  par->transform().SetPosition(point);
  par->Play(true);
}

void HighItemsController::PlayEffectEatItems(const Vec3& point) {
  PlayParticle* par = FirstFree(listParEatItems);
  if (!par) return;
  par->transform().SetPosition(point);
  par->Play(false);
}

// The upper end is left out: 15 and 30 give a run length from 15 to 29.
int HighItemsController::DrawRunLength() const {
  return engine::Random::Range(RoundEven(rangeChange.x), RoundEven(rangeChange.y));
}

void HighItemsController::Place(GameObject& o, float x) {
  GameObject* carrier = carrierOverride.Get();
  if (!carrier)
    if (TerrainController* t = TerrainController::mainTerrain.Get(); t && !t->listShowTerrain.empty())
      carrier = t->listShowTerrain.back().Get();
  o.SetActive(true);
  o.transform().SetParent(carrier ? &carrier->transform() : &transform(), true);
  // World position, set after the parent so that the carrier's own place does not shift it. It
  // must also come before CallStart, which reads the position to decide whether the item may show.
  o.transform().SetPosition(Vec3(x, heighItems, farMaxItems));
  if (auto* item = o.GetComponent<ItemInformation>()) item->CallStart();
}

void HighItemsController::PlaceItems() {
  std::vector<GameObject*>& candidates = candidates_;
  candidates.clear();
  for (const auto& r : listItems) {
    GameObject* o = r.Get();
    if (!Hidden(o)) continue;
    // Without the jumper, jetpacks and hoverbikes are held back from the choice.
    if (!Modules::useJumper)
      if (auto* item = o->GetComponent<ItemInformation>();
          item && (item->typeItem == TypeItems::jetpack || item->typeItem == TypeItems::hoverbike))
        continue;
    candidates.push_back(o);
  }
  // 0 asks for one item, 1 for two; with the jumper it is two each time.
  const int two = Modules::useJumper ? 1 : engine::Random::Range(0, 2);
  int lanes[2];
  int count = 0;
  if (two == 0) {
    if (candidates.empty()) return;
    // The lanes chosen avoid the coins' lane. With coins in the middle a single item goes to
    // either side; with coins at a side it goes to the middle.
    lanes[count++] = indexLane == 0 ? (engine::Random::Range(0, 2) == 0 ? 1 : -1) : 0;
  } else {
    // With fewer than two candidates a pair is dropped altogether, not cut down to one item.
    if (candidates.size() < 2) return;
    lanes[0] = indexLane == 0 ? -1 : 0;
    // Coins in lane 0 give items in -1 and 1, coins in -1 give 0 and 1, and coins in 1 give 0 and
    // -1.
    lanes[1] = indexLane == -1 ? 1 : indexLane == 1 ? -1 : 1;
    count = 2;
  }
  for (int k = 0; k < count; ++k) {
    const int lane = lanes[k];
    const int pick = engine::Random::Range(0, static_cast<int>(candidates.size()));
    GameObject* o = candidates[static_cast<size_t>(pick)];
    // Taken out of the list so that the second draw cannot pick the same object.
    candidates.erase(candidates.begin() + pick);
    Place(*o, 5.0f * static_cast<float>(lane));
  }
}

void HighItemsController::OnFixedUpdate() {
  if (Modules::statusGame != StatusGame::play) return;
  if (!Modules::useJumper && !Modules::useRocket && !Modules::useCable) {
    // The flag makes the reset run once after a flight, not on every step on the ground.
    if (!lockAllItem) {
      ResetAllItems();
      lockAllItem = true;
    }
    return;
  }
  lockAllItem = false;
  if (listCoins.empty()) return;
  if (oldIndexCoins < 0 || oldIndexCoins >= static_cast<int>(listCoins.size())) oldIndexCoins = 0;
  GameObject* last = listCoins[static_cast<size_t>(oldIndexCoins)].Get();
  // A last coin that is switched off gives no gap to measure, so that same coin is placed again
  // and a new run is counted from it.
  if (Hidden(last)) {
    if (!last) return;
    Place(*last, 5.0f * static_cast<float>(indexLane));
    runCoinLane = 1;
    totalCoinLane = DrawRunLength();
    return;
  }
  // Keeps the spacing: with 50 and 5, the next coin waits until the last one has come to z = 45 or
  // nearer.
  if (last->transform().position().z > farMaxItems - distance) return;
  int index = -1;
  for (size_t i = 0; i < listCoins.size(); ++i)
    if (Hidden(listCoins[i].Get()) && listCoins[i].Get()) {
      index = static_cast<int>(i);
      break;
    }
  // No coin is free, so the line's state stays as it is and the next step tries again.
  if (index < 0) return;
  float x = 5.0f * static_cast<float>(indexLane);
  // Lanes are 5 units apart. Going from lane 0 to 1 puts this coin at 2.5, and from -1 back to 0
  // at -2.5.
  if (oldLane != indexLane) {
    // One coin half-way marks the change of lane.
    x = indexLane != 0 ? 2.5f * static_cast<float>(indexLane) : 2.5f * static_cast<float>(oldLane);
    oldLane = indexLane;
  }
  Place(*listCoins[static_cast<size_t>(index)].Get(), x);
  oldIndexCoins = index;
  runCoinLane += 1;
  // The count passes this value once in a run, so items are tried at most once. A rangeChange.x of
  // 15 gives 7.5, which rounds to 8. A percentItems of 5 accepts draws 0 to 4.
  if (runCoinLane == RoundEven(0.5f * rangeChange.x) &&
      (engine::Random::Range(0, 100) < percentItems || Modules::useJumper))
    PlaceItems();
  if (runCoinLane >= totalCoinLane) {
    oldLane = indexLane;
    // A side lane leads back to the middle, so the line never jumps from one side to the other.
    indexLane = indexLane != 0 ? 0 : (engine::Random::Range(0, 2) == 0 ? 1 : -1);
    runCoinLane = 1;
    totalCoinLane = DrawRunLength();
  }
}
