#include "game/hero/HeroCollisionReport.h"

#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/base/GameHooks.h"
#include "game/base/Modules.h"
#include "game/hero/HeroController.h"
#include "game/world/TerrainController.h"
#include "game/world/TerrainInformation.h"

namespace hero_crash {
namespace {

struct State {
  Crash crash;
  std::string noted;
  double distance = 0.0;
  engine::Ref<engine::GameObject> tracked;  // a shown segment and its z last frame
  float trackedZ = 0.0f;
};

State& S() {
  static State s;
  return s;
}

// The segment whose span holds the hero's z (0).
std::string SegmentUnderHero() {
  TerrainController* terrain = TerrainController::mainTerrain.Get();
  if (!terrain) return "";
  for (const engine::Ref<engine::GameObject>& seg : terrain->listShowTerrain) {
    engine::GameObject* o = seg.Get();
    auto* info = o ? o->GetComponent<TerrainInformation>() : nullptr;
    if (!info) continue;
    if (std::abs(o->transform().position().z) <= 0.5f * info->lengthTerrain) return info->codeTerrain;
  }
  return "";
}

}  // namespace

void Note(const std::string& cause) { S().noted = cause; }

void Record(const HeroController& hero, TypeFalling typeDie) {
  State& s = S();
  s.crash.pending = true;
  s.crash.offerOpened = false;
  s.crash.cause = s.noted.empty() ? TypeFallingName(typeDie) : s.noted;
  s.noted.clear();
  s.crash.segment = SegmentUnderHero();
  s.crash.lane = hero.numberLaneOld;
}

void NoteOfferOpened() { S().crash.offerOpened = true; }

const Crash& Last() { return S().crash; }

void Track() {
  State& s = S();
  const StatusGame g = Modules::statusGame;
  if (g == StatusGame::play) s.crash.pending = false;  // a save-me carried the run on
  TerrainController* terrain = TerrainController::mainTerrain.Get();
  engine::GameObject* first =
      terrain && !terrain->listShowTerrain.empty() ? terrain->listShowTerrain.back().Get() : nullptr;
  if (!first) {
    s.tracked = {};
    return;
  }
  const float z = first->transform().position().z;
  // The world moves towards the hero; the last shown segment stays in the
  // row longest, so it is the one to measure by.
  if (s.tracked.Get() == first && (g == StatusGame::play || g == StatusGame::bonusEffect) && z < s.trackedZ)
    s.distance += s.trackedZ - z;
  s.tracked = first;
  s.trackedZ = z;
}

void Clear() { S() = State(); }

}  // namespace hero_crash
