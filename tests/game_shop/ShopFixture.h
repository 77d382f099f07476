/*
 * Drives the real game through simulated input and reads the outcome from the object tree, the
 * Modules statics and the saved data. SetUp creates the player data once, and Launch builds the
 * world, the UI and the game on top of it, then steps until the home page is there. The tap and
 * time helpers all pass through Frame, which wraps one world step in its input events. Modules,
 * Input and Random are shared by the whole process, so Launch puts them in a known state before
 * anything is built.
 */
#pragma once
// The whole game on a fresh data folder, headless, at the home screen, with
// the shop and the hero page one tap away. Restart() quits and launches the
// game again on the same data folder, as a player closing the app would.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#include "game/GameApp.h"
#include "game/base/GameHooks.h"
#include "game/base/Modules.h"
#include "game/base/SaveLoadData.h"
#include "game/base/UiControl.h"
#include "game/hero/HeroController.h"
#include "game/screens/PageMainGame.h"
#include "platform/PlayerData.h"
#include "platform/TempDir.h"

class ShopTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;
  static constexpr const char* kShop = "PageShopItem";
  static constexpr const char* kHeroes = "PageHeroConstruct";
  static constexpr const char* kBuyList = "PageShopItem/Column/PanelBuyItem/Scroll/Content";
  static constexpr const char* kUpList = "PageShopItem/Column/PanelUpgrades/Scroll/Content";

  void SetUp() override {
    engine::Screen::SetSize(480, 800);
    data = std::make_unique<platform::PlayerData>(dir.path.string());
    Launch();
  }
  void TearDown() override {
    engine::Input::Reset();
    // The game and the UI were both built on a reference to the world, so they go first and the
    // world last.
    game.reset();
    ui.reset();
    world.reset();
  }

  void Launch() {
    Modules::ResetToDefaults();
    SaveLoadData::khoaBiMat = SaveLoadData::kStartingKey;
    engine::Input::Reset();
    // A fixed seed gives each launch the same random draws, so a test runs the same way every
    // time.
    engine::Random::Seed(1);
    world = std::make_unique<engine::World>();
    ui = std::make_unique<engine::UiSystem>(*world);
    game = std::make_unique<GameApp>(*world, GameApp::Options{ZEM_SOURCE_CONTENT_DIR, false});
    game->Start();
    // Loading may take up to 1800 frames, 30 s of game time. Both the scene name and the page are
    // awaited, since the scene can be current before its page is.
    for (int i = 0; i < 60 * 30 && !(game->SceneName() == "MainGame" && PageMainGame::Current()); ++i) Frame();
    ASSERT_EQ(game->SceneName(), "MainGame");
    Frames(2);
  }
  void Restart() {
    // Only these three objects are replaced. data and dir stay, which is how saved values reach
    // the next Launch.
    game.reset();
    ui.reset();
    world.reset();
    Launch();
  }

  // press is 1 for a pointer press, 2 for a release and 0 for neither. A key goes down before the
  // step and up after it, so it is held for exactly one step.
  void Frame(engine::Key key = engine::Key::None, int press = 0, engine::Vec2 p = {}) {
    engine::Input::BeginFrame();
    if (press == 1) engine::Input::PointerPress(p);
    if (press == 2) engine::Input::PointerRelease(p);
    if (key != engine::Key::None) engine::Input::KeyPress(key);
    world->Step(kFrame);
    if (key != engine::Key::None) engine::Input::KeyRelease(key);
    game->AfterFrame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Adding 0.5 rounds to the nearest frame instead of cutting off: 1.1 s gives 66 frames even if
  // the float product falls slightly short.
  void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
  // Taps the middle of a shown element, as a player would.
  void TapOn(const std::string& path) {
    engine::GameObject* o = world->Find(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->activeInHierarchy()) << path << " is not shown";
    engine::Canvas* canvas = o->GetComponentInParent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr) << path;
    // The layout is rebuilt first so that the rectangle matches texts and rows changed since the
    // last frame. An old rectangle would send the tap elsewhere.
    canvas->Rebuild();
    const engine::UiRect r = canvas->ScreenRectOf(o);
    ASSERT_GT(r.size.x, 0.0f) << path;
    // Press and release take a frame each, so a tap advances the game by two frames. An ASSERT
    // that fails above leaves only this helper, and the calling test carries on.
    Frame(engine::Key::None, 1, r.center());
    Frame(engine::Key::None, 2, r.center());
  }
  bool Shown(const std::string& path) const {
    const engine::GameObject* o = world->Find(path);
    return o && o->activeInHierarchy();
  }
  std::string TextAt(const std::string& path) const { return UiControl::GetText(world->Find(path)); }
  engine::Color ColorAt(const std::string& path) const {
    engine::GameObject* o = world->Find(path);
    auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
    return t ? t->color : engine::Color(0.0f);
  }
  std::string Stored(const char* key) const { return SaveLoadData::LoadData(key, true); }

  void OpenShop() {
    TapOn("MainGame/UI/UIMenu/ButtonShop");
    ASSERT_TRUE(Shown(kShop));
  }
  void OpenHeroes() {
    TapOn("MainGame/UI/UIMenu/ButtonHero");
    ASSERT_TRUE(Shown(kHeroes));
  }
  static HeroController* HomeHero() {
    engine::GameObject* h = Modules::mainCharacter.Get();
    return h ? h->GetComponent<HeroController>() : nullptr;
  }

  // Declared first and so destroyed last: the folder outlives the player data that was opened on
  // its path.
  TempDir dir;
  std::unique_ptr<platform::PlayerData> data;
  std::unique_ptr<engine::World> world;
  std::unique_ptr<engine::UiSystem> ui;
  std::unique_ptr<GameApp> game;
};
