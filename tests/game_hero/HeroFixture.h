#pragma once
// A run of one hero on a flat road: a clean registry, physics and clips, an
// in-memory store, and the hero from its data file standing in the middle
// lane with the run started. Frames are 1/60 s.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "content/DataLoader.h"
#include "engine/EngineTypes.h"
#include "engine/anim/Animated.h"
#include "engine/anim/Animation.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/base/GameHooks.h"
#include "game/base/Modules.h"
#include "game/hero/HeroController.h"
#include "game/hero/HeroTypes.h"
#include "platform/SettingsStore.h"

inline std::string HeroFile(const std::string& code) {
  return std::string(ZEM_SOURCE_CONTENT_DIR) + "/heroes/hero_" + code + ".json";
}

class HeroTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override {
    engine::RegisterEngineTypes();
    RegisterHeroTypes();
    Modules::ResetToDefaults();
    GameHooks::Reset();
    engine::Random::Seed(7);
    platform::SettingsStore::SetCurrent(&store);
    Modules::gameGuide = "NO";

    engine::GameObject* ground = world.CreateObject("Ground");
    ground->SetLayerByName("QTR-Terrain");
    ground->transform().SetPosition({0.0f, -0.5f, 0.0f});
    ground->AddComponent<engine::BoxCollider>()->size = {40.0f, 1.0f, 400.0f};
  }

  void TearDown() override {
    platform::SettingsStore::SetCurrent(nullptr);
    GameHooks::Reset();
    Modules::ResetToDefaults();
  }

  // A fresh road and registry inside one test, for tables of runs.
  void Reset() {
    world.ClearScene();
    world.FlushDestroys();
    SetUp();
  }

  // Loads a hero's template, places a copy on the road and starts the run
  // the way the main screen does.
  HeroController* StartRun(const std::string& code = "001", float y = 0.0f) {
    content::DataLoader loader(world);
    engine::GameObject* tmpl = loader.LoadFile(HeroFile(code)).templates.at(0);
    engine::GameObject* copy =
        world.Instantiate(tmpl, engine::Vec3(0.0f, y, 0.0f), engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    Modules::mainCharacter = copy;
    hero = copy->GetComponent<HeroController>();
    Modules::statusGame = StatusGame::menu;
    Frames(10);  // settle on the road
    Modules::statusGame = StatusGame::play;
    hero->SetupShowMenu(0);
    hero->ReStart();
    Frames(2);
    return hero;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  // Frames run until `done` holds (checked after each), or -1 after `limit`.
  int FramesUntil(const std::function<bool()>& done, int limit = 600) {
    for (int i = 1; i <= limit; ++i) {
      world.Step(kFrame);
      if (done()) return i;
    }
    return -1;
  }

  engine::Vec3 Pos() const { return hero->transform().position(); }
  engine::Rigidbody* Body() const { return hero->Body(); }
  engine::GameObject* Box() const { return hero->myCollider.Get(); }

  platform::SettingsStore store{":memory:"};
  engine::World world;
  engine::PhysicsWorld physics{world};
  engine::AnimationSystem animation{world};
  HeroController* hero = nullptr;
};
