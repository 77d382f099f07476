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

bool OutOfWorld() {
  engine::GameObject* hero = Modules::mainCharacter.Get();
  if (!hero) return false;
  const engine::Vec3 p = hero->transform().position();
  return p.y < -50.0f || p.x > 10.0f || p.x < -10.0f;
}

std::string Escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) >= 0x20) out += c;
  }
  return out;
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

bool Ended() {
  State& s = S();
  if (Modules::statusGame != StatusGame::over) return false;
  if (!s.crash.pending) {
    if (!OutOfWorld()) return false;
    s.crash.pending = true;
    s.crash.offerOpened = true;
    s.crash.cause = "leftWorld";
    s.crash.segment = SegmentUnderHero();
    if (engine::GameObject* hero = Modules::mainCharacter.Get())
      if (auto* h = hero->GetComponent<HeroController>()) s.crash.lane = h->numberLaneOld;
    return true;
  }
  if (!s.crash.offerOpened) return false;
  engine::GameObject* box = Modules::mesSaveMeBox.Get();
  return !box || !GameHooks::saveMeOfferShown || !GameHooks::saveMeOfferShown(*box);
}

std::string Line() {
  const State& s = S();
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "{\"runEnd\": true, \"seconds\": %.3f, \"distance\": %.1f, \"score\": %.1f, \"coins\": %d, "
                "\"cause\": \"%s\", \"segment\": \"%s\", \"lane\": %d}",
                engine::Time::unscaledTime(), s.distance, Modules::scorePlayer, Modules::coinPlayer,
                Escaped(s.crash.cause).c_str(), Escaped(s.crash.segment).c_str(), s.crash.lane);
  return buf;
}

void Clear() { S() = State(); }

}  // namespace hero_crash
