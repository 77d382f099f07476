/*
 * Sets up a small live world for item tests and drives it by hand. SetUp resets the global Modules
 * and GameHooks state and fills in the objects a run needs, but makes no hero, so a test calls
 * StartRun before it uses `hero`. The test then triggers an effect directly or puts an Item in the
 * hero's way, and lets time pass through Frames, Seconds or FramesUntil. TearDown clears the same
 * globals, so one test hands no state to the next.
 */
#pragma once
// A run of one hero on a flat road with the run screen's holders: the
// countdown panels' holder and side templates, the booster holder, the
// multiplier and coin texts. Frames are 1/60 s; physics steps 0.02 s.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/DataLoader.h"
#include "engine/EngineTypes.h"
#include "engine/anim/Animated.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Graphic.h"
#include "game/GameTypes.h"
#include "game/base/GameHooks.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/hero/HeroController.h"
#include "game/hero/PanelShowUseItem.h"
#include "game/world/HighItemsController.h"
#include "game/world/ItemInformation.h"
#include "platform/SettingsStore.h"

class ItemsTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override {
    engine::RegisterEngineTypes();
    RegisterGameTypes();
    Modules::ResetToDefaults();
    GameHooks::Reset();
    // Has to follow the Reset above, which would drop it. A flight counts as shown while a jetpack
    // or hoverbike panel is running.
    GameHooks::flightPanelShown = [] {
      return PanelShowUseItem::RunningOf(TypeItems::jetpack) || PanelShowUseItem::RunningOf(TypeItems::hoverbike);
    };
    // Seeded afresh for each test, so its draws do not depend on which tests ran before.
    engine::Random::Seed(3);
    platform::SettingsStore::SetCurrent(&store);
    Modules::gameGuide = "NO";

    engine::GameObject* ground = world.CreateObject("Ground");
    ground->SetLayerByName("QTR-Terrain");
    // A centre at -0.5 and a height of 1 put the road's surface at y = 0.
    ground->transform().SetPosition({0.0f, -0.5f, 0.0f});
    ground->AddComponent<engine::BoxCollider>()->size = {40.0f, 1.0f, 400.0f};

    Modules::containMesItems = world.CreateObject("ContainMesItems");
    Modules::containButtonBuy = world.CreateObject("ContainButtonBuy");
    Modules::textXPointPlay = Label("TextXPoint");
    Modules::textCoinPlay = Label("TextCoin");
    for (const char* side : {"PanelShowEatItemsLeft", "PanelShowEatItemsRight"}) {
      engine::GameObject* t = world.CreateTemplate(side);
      t->AddComponent<PanelShowUseItem>();
      world.CreateObject("Icon", t)->AddComponent<engine::Image>();
      engine::Image* bar = world.CreateObject("RunTime", t)->AddComponent<engine::Image>();
      bar->type = engine::ImageType::Filled;
      world.CreateObject("Number", t)->AddComponent<engine::Text>();
    }
    // Only the right template is moved: panels in odd slots stand at x = 344.
    world.FindTemplate("PanelShowEatItemsRight")->transform().SetLocalPosition({344.0f, 0.0f, 0.0f});
  }

  void TearDown() override {
    // The current store is a global pointer to a member of this fixture, so it is cleared before
    // that member goes.
    platform::SettingsStore::SetCurrent(nullptr);
    GameHooks::Reset();
    Modules::ResetToDefaults();
  }

  engine::GameObject* Label(const char* name) {
    engine::GameObject* o = world.CreateObject(name);
    o->AddComponent<engine::Text>();
    return o;
  }

  // Lets the new hero settle for ten frames in the menu, then switches to play before ReStart.
  // Each call makes another hero and points `hero` and mainCharacter at it; the earlier one stays
  // in the world unless the test destroys it.
  HeroController* StartRun() {
    content::DataLoader loader(world);
    const std::string file = std::string(ZEM_SOURCE_CONTENT_DIR) + "/heroes/hero_001.json";
    engine::GameObject* tmpl = loader.LoadFile(file).templates.at(0);
    engine::GameObject* copy = world.Instantiate(tmpl, engine::Vec3(0.0f), engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    Modules::mainCharacter = copy;
    hero = copy->GetComponent<HeroController>();
    Modules::statusGame = StatusGame::menu;
    Frames(10);
    Modules::statusGame = StatusGame::play;
    hero->SetupShowMenu(0);
    hero->ReStart();
    Frames(2);
    return hero;
  }

  // A worn-model template: a plain object of that name.
  engine::GameObject* WornTemplate(const char* name) {
    engine::GameObject* t = world.CreateTemplate(name);
    world.CreateObject("Part", t);
    return t;
  }

  // A collectible at a point: trigger sphere, one visible child.
  engine::GameObject* Item(TypeItems kind, const engine::Vec3& at, bool poppedIn = true,
                           engine::GameObject* parent = nullptr) {
    engine::GameObject* o = world.CreateObject("Item", parent);
    o->transform().SetPosition(at);
    auto* item = o->AddComponent<ItemInformation>();
    item->typeItem = kind;
    auto* sphere = o->AddComponent<engine::SphereCollider>();
    sphere->isTrigger = true;
    sphere->radius = 0.6f;
    // With poppedIn false the mesh child is inactive, and the hero passes through the item without
    // taking it.
    world.CreateObject("Mesh", o)->SetActive(poppedIn);
    return o;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  // Adding 0.5 rounds to the nearest frame, so a product just under a whole number does not lose
  // one: 0.5 s is 30 frames.
  void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
  // Returns how many frames it took, counted from 1, or -1 at the limit. The condition is first
  // asked after a step, so one that already holds gives 1.
  int FramesUntil(const std::function<bool()>& done, int limit = 1200) {
    for (int i = 1; i <= limit; ++i) {
      world.Step(kFrame);
      if (done()) return i;
    }
    return -1;
  }

  std::vector<PanelShowUseItem*> Panels() const { return PanelShowUseItem::Running(); }
  PanelShowUseItem* PanelOf(TypeItems kind) const { return PanelShowUseItem::RunningOf(kind); }
  std::string Text(engine::GameObject* o) const { return UiControl::GetText(o); }

  platform::SettingsStore store{":memory:"};
  // Declared before physics and animation, which are built on it, so it is also destroyed after
  // them.
  engine::World world;
  engine::PhysicsWorld physics{world};
  engine::AnimationSystem animation{world};
  HeroController* hero = nullptr;
};
