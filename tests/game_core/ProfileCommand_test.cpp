// `zembrick profile` as players and support run it on a data folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "support/RunGame.h"
#include "game/base/SaveLoadData.h"
#include "platform/PlayerData.h"
#include "platform/TempDir.h"

namespace {

// Runs the command with a neutral language and parses its "field = value" lines.
std::map<std::string, std::string> Profile(const std::string& dataDir, int* status) {
  const test_support::GameRun run = test_support::RunGame("profile --data-dir '" + dataDir + "'");
  std::map<std::string, std::string> values;
  size_t start = 0;
  while (start < run.out.size()) {
    size_t end = run.out.find('\n', start);
    if (end == std::string::npos) end = run.out.size();
    const std::string l = run.out.substr(start, end - start);
    const size_t eq = l.find(" = ");
    if (eq != std::string::npos) values[l.substr(0, eq)] = l.substr(eq + 3);
    start = end + 1;
  }
  *status = run.status;
  return values;
}

}  // namespace

TEST(ProfileCommand, FreshFolderSameDayAndAHandEditedValue) {
  if (!test_support::GameBuilt()) GTEST_SKIP() << "zembrick is not built";
  TempDir dir;
  int status = -1;
  auto v = Profile(dir.path.string(), &status);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::map<std::string, std::string> fresh = {
      {"totalCoin", "0"},          {"totalKey", "0"},        {"totalSkis", "5"},       {"totalHeadStart", "3"},
      {"totalScoreBooster", "0"},  {"totalScore", "100"},    {"codeHeroUse", "001"},   {"codeSkisUse", "001"},
      {"listHeroUnlock", "001"},   {"volumeBackground", "1"}, {"volumeAction", "1"},   {"valueSensitivity", "60"},
      {"gameGuide", "YES"},        {"newMissions", "true"},  {"newChallenge", "true"}, {"totalUseGame", "1"},
      {"levelUpgradeMagnet", "0"}, {"fbName", "No name"},    {"coinMaxInvite", "5000"},
  };
  for (const auto& [field, value] : fresh) EXPECT_EQ(v[field], value) << field;

  v = Profile(dir.path.string(), &status);
  EXPECT_EQ(v["newMissions"], "false");
  EXPECT_EQ(v["totalUseGame"], "2");

  {
    // A value the game stored, then changed by hand in the store file.
    platform::PlayerData data(dir.path.string());
    SaveLoadData::khoaBiMat = data.Identity().UniqueIdentifier().substr(0, 5);
    SaveLoadData::SaveData("SaveCoin", "750", true);
    SaveLoadData::SaveData("SaveKey", "12", true);
    SaveLoadData::khoaBiMat = SaveLoadData::kStartingKey;
  }
  v = Profile(dir.path.string(), &status);
  EXPECT_EQ(v["totalCoin"], "750");
  {
    platform::PlayerData data(dir.path.string());
    data.Store().SetString("SaveCoin", "99999");
    data.Store().Save();
  }
  v = Profile(dir.path.string(), &status);
  EXPECT_EQ(v["totalCoin"], "0");
  EXPECT_EQ(v["totalKey"], "12");
}
