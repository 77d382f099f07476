#pragma once
// The whole game on a fresh data folder, headless: the loading scene, then
// the main scene, driven by pointer and key events frame by frame.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#include "game/GameApp.h"
#include "game/base/Modules.h"
#include "game/base/SaveLoadData.h"
#include "game/base/UiControl.h"
#include "game/screens/PageMainGame.h"
#include "platform/PlayerData.h"
#include "platform/TempDir.h"

class MainGameTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override {
    Modules::ResetToDefaults();
    SaveLoadData::khoaBiMat = SaveLoadData::kStartingKey;
    engine::Input::Reset();
    engine::Screen::SetSize(480, 800);
    engine::Random::Seed(1);
    data = std::make_unique<platform::PlayerData>(dir.path.string());
  }
  void TearDown() override {
    engine::Input::Reset();
    game.reset();
  }

  // Starts the game and runs until the home screen waits for a tap.
  void StartToHome() {
    game = std::make_unique<GameApp>(world, GameApp::Options{ZEM_SOURCE_CONTENT_DIR, false});
    game->Start();
    ASSERT_EQ(game->SceneName(), "Loading");
    for (int i = 0; i < 60 * 30 && !(game->SceneName() == "MainGame" && Page()); ++i) Frame();
    ASSERT_EQ(game->SceneName(), "MainGame") << "the loading screen never finished";
    Frame();
    ASSERT_EQ(Modules::statusGame, StatusGame::menu);
  }
  // Taps the middle of the screen and runs until the run is in play.
  void StartRun() {
    Tap(Centre());
    for (int i = 0; i < 60 * 10 && Modules::statusGame != StatusGame::play; ++i) Frame();
    ASSERT_EQ(Modules::statusGame, StatusGame::play);
  }

  enum Pointer { kNone, kPress, kMove, kRelease };
  void Frame(Pointer what = kNone, engine::Vec2 p = {}, engine::Key key = engine::Key::None) {
    engine::Input::BeginFrame();
    if (what == kPress) engine::Input::PointerPress(p);
    if (what == kMove) engine::Input::PointerMove(p);
    if (what == kRelease) engine::Input::PointerRelease(p);
    if (key != engine::Key::None) engine::Input::KeyPress(key);
    world.Step(kFrame);
    if (key != engine::Key::None) engine::Input::KeyRelease(key);
    if (game) game->AfterFrame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Frames with a breath between them until `done`, for at least `seconds`
  // of game time and of wall time both: a server on a loaded machine answers
  // in wall time, however fast the frames go.
  template <class F>
  bool PlayUntil(F done, float seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<float>(seconds);
    for (float t = 0.0f; t < seconds || std::chrono::steady_clock::now() < until; t += kFrame) {
      if (done()) return true;
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  void Key(engine::Key k) { Frame(kNone, {}, k); }
  void Tap(engine::Vec2 p) {
    Frame(kPress, p);
    Frame(kRelease, p);
  }
  // A finger moving by `delta` pixels over three frames, then lifted.
  void Swipe(engine::Vec2 delta) {
    const engine::Vec2 c = Centre();
    Frame(kPress, c);
    Frame(kMove, c + delta * 0.5f);
    Frame(kMove, c + delta);
    Frame(kRelease, c + delta);
  }
  engine::Vec2 Centre() const { return {engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f}; }
  // Taps the middle of a shown element, as a player would.
  void TapOn(const std::string& path) {
    engine::GameObject* o = world.Find(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->activeInHierarchy()) << path << " is not shown";
    engine::Canvas* canvas = o->GetComponentInParent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr) << path;
    canvas->Rebuild();
    const engine::UiRect r = canvas->ScreenRectOf(o);
    ASSERT_GT(r.size.x, 0.0f) << path;
    Tap(r.center());
  }
  bool Shown(const std::string& path) const {
    const engine::GameObject* o = world.Find(path);
    return o && o->activeInHierarchy();
  }
  std::string TextAt(const std::string& path) const { return UiControl::GetText(world.Find(path)); }
  PageMainGame* Page() const { return PageMainGame::Current(); }

  TempDir dir;
  std::unique_ptr<platform::PlayerData> data;
  engine::World world;
  engine::UiSystem ui{world};
  std::unique_ptr<GameApp> game;
};
