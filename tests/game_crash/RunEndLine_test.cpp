// The whole game without a screen: a player past the first-run guide taps
// to start and then keeps to the middle lane until something stops the run;
// the game prints the run's result as one JSON line and exits 0.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/base/Modules.h"
#include "game/screens/LoadDataGame.h"
#include "platform/PlayerData.h"
#include "platform/TempDir.h"
#include "support/RunGame.h"

namespace {

std::string RunGame(const TempDir& dir, const std::string& inputs, int seconds) {
  {
    std::ofstream script(dir.File("run.txt"));
    script << inputs;
  }
  const test_support::GameRun run =
      test_support::RunGame("--headless --seconds " + std::to_string(seconds) + " --inputs '" + dir.File("run.txt") +
                            "' --data-dir '" + dir.File("data") + "'");
  return run.status == 0 ? run.out : "exit " + std::to_string(run.status) + ": " + run.out;
}

}  // namespace

TEST(ZembrickRunEnd, ACrashEndsTheProgramWithTheRunsResultLine) {
  if (!test_support::GameBuilt()) GTEST_SKIP() << "zembrick is not built";
  TempDir dir;
  {
    // A player who has been through the guide: obstacles show up.
    std::filesystem::create_directories(dir.File("data"));
    platform::PlayerData data(dir.File("data"));
    Modules::ResetToDefaults();
    LoadDataGame::StartSequence();
    Modules::gameGuide = "NO";
    Modules::SaveGameGuide();
  }
  Modules::ResetToDefaults();
  const std::string text = RunGame(dir, "6.0 tap\n", 180);
  // One line, and it is the run's end, not the time limit's summary.
  ASSERT_EQ(text.find('\n'), text.size() - 1) << text;
  EXPECT_NE(text.find("\"runEnd\": true"), std::string::npos) << text;
  for (const char* key :
       {"\"seconds\"", "\"distance\"", "\"score\"", "\"coins\"", "\"cause\"", "\"segment\"", "\"lane\": 0"})
    EXPECT_NE(text.find(key), std::string::npos) << key << " in " << text;
  EXPECT_EQ(text.find("\"segment\": \"\""), std::string::npos) << "crashed on no segment: " << text;
  std::printf("%s", text.c_str());
}
