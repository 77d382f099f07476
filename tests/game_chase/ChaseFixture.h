/*
 * Sets up the world that the chase and camera tests share, and steps it by hand so that each test
 * decides how much time passes. Modules and GameHooks are global state, so both are reset before
 * the hero is made and registered as the main character. Sounds asked for through the hook are
 * collected as clip names instead of being played. A test that needs the chaser calls MakeChaser
 * first, since the chaser helpers read the pointer it sets.
 */
#pragma once
// A bare world with the chaser of the data files and a hero that only
// stands (a display copy: its own moves stay out of the way), run at 60
// frames per second with 0.02 s physics steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/DataLoader.h"
#include "engine/EngineTypes.h"
#include "engine/anim/Animated.h"
#include "engine/anim/Animation.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/GameTypes.h"
#include "game/base/GameHooks.h"
#include "game/base/Modules.h"
#include "game/hero/CameraController.h"
#include "game/hero/EnemyController.h"
#include "game/hero/HeroController.h"

class ChaseTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override {
    Modules::ResetToDefaults();
    GameHooks::Reset();
    GameHooks::playAudioClip = [this](const std::string& clip) { sounds.push_back(clip); };
    Modules::audioPoNear = "audioPoNear";
    Modules::audioPoFar = "audioPoFar";
    engine::RegisterEngineTypes();
    RegisterGameTypes();
    hero = world.CreateObject("Hero");
    heroCtl = hero->AddComponent<HeroController>();
    heroCtl->onlyShowMenu = 1;
    Modules::mainCharacter = hero;
  }
  // The sound hook holds a pointer to this fixture, so it is dropped before the fixture goes away.
  void TearDown() override { GameHooks::Reset(); }

  // A copy of the chaser template of the data files.
  EnemyController* MakeChaser() {
    // The file has to be loaded first, as the template is then looked up by name in the same
    // world.
    content::DataLoader(world).LoadFile(std::string(ZEM_SOURCE_CONTENT_DIR) + "/actors/chaser.json");
    engine::GameObject* copy = world.Instantiate(world.FindTemplate("EnemyLeft"));
    chaser = copy->GetComponent<EnemyController>();
    return chaser;
  }
  void Frame() { world.Step(kFrame); }
  void Seconds(float s) {
    // Adding 0.5 rounds to the nearest frame, so 0.45 s gives 27 frames even if the float product
    // falls just short.
    for (int i = 0; i < static_cast<int>(s * 60.0f + 0.5f); ++i) Frame();
  }
  float ChaserZ() const { return chaser->transform().position().z; }
  // Looks at direct children only; with some on and some off, both this and ModelsHidden are
  // false.
  bool ModelsShown() const {
    for (engine::Transform* c : chaser->transform().children())
      if (!c->gameObject()->activeSelf()) return false;
    return true;
  }
  bool ModelsHidden() const {
    for (engine::Transform* c : chaser->transform().children())
      if (c->gameObject()->activeSelf()) return false;
    return true;
  }
  std::string Playing() const { return chaser->aniEnemy ? chaser->aniEnemy->PlayingName() : ""; }
  int Count(const std::string& clip) const {
    int n = 0;
    for (const std::string& s : sounds) n += s == clip;
    return n;
  }

  engine::World world;
  // Declared after world because it is constructed from it, and members are built in order of
  // declaration.
  engine::AnimationSystem animation{world};
  engine::GameObject* hero = nullptr;
  HeroController* heroCtl = nullptr;
  EnemyController* chaser = nullptr;
  std::vector<std::string> sounds;
};
