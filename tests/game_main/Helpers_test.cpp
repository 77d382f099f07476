// The loading label's dots and the frame-rate overlay.
#include <gtest/gtest.h>

#include "MainFixture.h"
#include "game/base/GameTexts.h"
#include "game/presentation/DebugController.h"
#include "game/presentation/TextLoading.h"

TEST(TextLoadingTest, CountsUpToThreeDotsAndStartsAgain) {
  Modules::ResetToDefaults();
  engine::World world;
  engine::GameObject* label = world.CreateObject("Label");
  label->AddComponent<engine::Text>();
  auto* loading = label->AddComponent<TextLoading>();
  loading->CallStart();
  std::vector<std::string> seen;
  // First dot after 0.25 s, then one a second: sample just after each step.
  const float at[] = {0.3f, 1.3f, 2.3f, 3.3f, 4.3f};
  float t = 0.0f;
  for (float until : at) {
    while (t < until) {
      world.Step(0.05f);
      t += 0.05f;
    }
    seen.push_back(UiControl::GetText(label));
  }
  const std::string word = GameTexts::Get("topLoading");
  EXPECT_EQ(seen, (std::vector<std::string>{word + ".", word + "..", word + "...", word, word + "."}));
}

TEST_F(MainGameTest, FpsOverlayShowsTheFrameRateAndKeepsThirtyLines) {
  game = std::make_unique<GameApp>(world, GameApp::Options{ZEM_SOURCE_CONTENT_DIR, true});
  game->Start();
  Frames(70);
  engine::GameObject* overlay = world.Find("DebugOverlay/TextDebug");
  ASSERT_NE(overlay, nullptr);
  EXPECT_NE(TextAt("DebugOverlay/TextDebug").find("FPS:60"), std::string::npos) << TextAt("DebugOverlay/TextDebug");
  auto* debug = overlay->GetComponent<DebugController>();
  for (int i = 0; i < 50; ++i) debug->AddLine("line " + std::to_string(i));
  debug->TrimLines();
  const std::string shown = debug->Shown();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), DebugController::kMaxLines);
  EXPECT_NE(shown.find("line 49"), std::string::npos);
  EXPECT_EQ(shown.find("line 19\n"), std::string::npos);
  // It survives the change to the main scene.
  for (int i = 0; i < 60 * 30 && game->SceneName() != "MainGame"; ++i) Frame();
  EXPECT_TRUE(Shown("DebugOverlay/TextDebug"));
}

// Pictures are made of fixed 1/60 s frames; the overlay still shows how
// fast the frames really came, as the driver measured them.
TEST(FpsOverlayTest, ShowsTheMeasuredRateNotTheFixedFrameTime) {
  Modules::ResetToDefaults();
  engine::World world;
  engine::GameObject* label = world.CreateObject("Label");
  label->AddComponent<engine::Text>();
  auto* debug = label->AddComponent<DebugController>();
  debug->captureLog = false;
  for (int i = 0; i < 150; ++i) {
    engine::Time::SetRealDeltaTime(1.0f / 30.0f);
    world.Step(1.0f / 60.0f);
  }
  EXPECT_EQ(debug->LastFps(), 30) << UiControl::GetText(label);
}
