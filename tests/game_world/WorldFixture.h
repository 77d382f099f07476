/*
 * Gives each test its own engine world and in-memory settings store, and puts the process-wide
 * state in Modules, GameHooks and the random generator back to a known start. A test normally
 * calls BuildPool first, which publishes the pool through Modules, then MakeController, whose
 * camera comes alive at the end of the call, and then Frames to let time pass. Codes and Centres
 * read the result back from the controller's list of shown segments.
 */
#pragma once
// Shared set-up of the world tests: a clean registry, a store in memory, and
// small segment pools built in code so each test shows its own numbers.
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineTypes.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/base/GameHooks.h"
#include "game/base/Modules.h"
#include "game/world/CreatePoolTerrains.h"
#include "game/world/TerrainController.h"
#include "game/world/TerrainInformation.h"
#include "game/world/WorldTypes.h"
#include "platform/SettingsStore.h"

namespace worldtest {

// What one segment template is built from; BuildPool copies each field into the template's
// TerrainInformation, so the defaults here are the ones that count.
struct SegmentKind {
  std::string code;
  float length = 10.0f;
  std::vector<std::string> ran;
  int percentRan = 0;
  bool supportMenu = true;
};

class WorldFixture {
 public:
  WorldFixture() : store(":memory:") {
    engine::RegisterEngineTypes();
    RegisterWorldTypes();
    Modules::ResetToDefaults();
    platform::SettingsStore::SetCurrent(&store);
    // A fixed seed makes every random choice repeat from run to run; a test that expects a certain
    // sequence depends on it.
    engine::Random::Seed(42);
    GameHooks::groundNear = nullptr;
    GameHooks::showMessageBonusRoad = nullptr;
    GameHooks::downloadPicture = nullptr;
    GameHooks::playHighScore = nullptr;
  }
  // Runs before the members are destroyed, so the global pointer never outlives the store it
  // points to.
  ~WorldFixture() { platform::SettingsStore::SetCurrent(nullptr); }

  // A pool over `kinds` with one code list per scene, built at once.
  CreatePoolTerrains* BuildPool(const std::vector<SegmentKind>& kinds,
                                const std::vector<std::vector<std::string>>& scenes) {
    engine::GameObject* poolObject = world.CreateObject("PoolTerrains");
    auto* pool = poolObject->AddComponent<CreatePoolTerrains>();
    for (const SegmentKind& k : kinds) {
      engine::GameObject* t = world.CreateTemplate("Seg" + k.code);
      auto* info = t->AddComponent<TerrainInformation>();
      info->codeTerrain = k.code;
      info->lengthTerrain = k.length;
      info->listTerrainRan = k.ran;
      info->percentRan = k.percentRan;
      info->supportMenu = k.supportMenu;
      pool->listTypeTerrain.emplace_back(t);
    }
    for (const auto& codes : scenes) pool->listSceneTerrain.emplace_back(codes);
    // Must follow the filling of both lists, since it builds from them.
    pool->BuildAll();
    Modules::poolTerrains = poolObject;
    return pool;
  }

  TerrainController* MakeController(std::vector<int> normal, std::vector<int> bonus = {}) {
    engine::GameObject* camera = world.CreateObject("Main Camera");
    camera->SetActive(false);  // fields first, then creation, as data loading does
    auto* terrain = camera->AddComponent<TerrainController>();
    terrain->listIndexScenesNormal = std::move(normal);
    terrain->listIndexScenesBonus = std::move(bonus);
    camera->SetActive(true);
    return terrain;
  }

  void Frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) world.Step(dt);
  }

  // Codes and Centres walk the same list, so entry i of one describes the same segment as entry i
  // of the other.
  static std::vector<std::string> Codes(const TerrainController& t) {
    std::vector<std::string> out;
    for (const auto& s : t.listShowTerrain) out.push_back(s->GetComponent<TerrainInformation>()->codeTerrain);
    return out;
  }
  static std::vector<float> Centres(const TerrainController& t) {
    std::vector<float> out;
    for (const auto& s : t.listShowTerrain) out.push_back(s->transform().position().z);
    return out;
  }

  // Declared before the world, so it is destroyed after it.
  platform::SettingsStore store;
  engine::World world;
};

}  // namespace worldtest
