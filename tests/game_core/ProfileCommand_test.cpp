// `zembrick profile` as players and support run it on a data folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "game/base/SaveLoadData.h"
#include "platform/PlayerData.h"
#include "platform/TempDir.h"

namespace {

const std::string kGame = std::string(ZEM_TEST_BINARY_DIR) + "/zembrick";

// Runs the command with a neutral language and parses its "field = value" lines.
std::map<std::string, std::string> Profile(const std::string& dataDir, int* status) {
  const std::string cmd = "env -u LC_ALL -u LC_MESSAGES LANG=C '" + kGame + "' profile --data-dir '" + dataDir + "'";
  FILE* pipe = popen(cmd.c_str(), "r");
  std::map<std::string, std::string> values;
  if (!pipe) return values;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string l(line);
    if (!l.empty() && l.back() == '\n') l.pop_back();
    const size_t eq = l.find(" = ");
    if (eq != std::string::npos) values[l.substr(0, eq)] = l.substr(eq + 3);
  }
  *status = pclose(pipe);
  return values;
}

}  // namespace

TEST(ProfileCommand, FreshFolderSameDayAndAHandEditedValue) {
  if (!std::filesystem::exists(kGame)) GTEST_SKIP() << "zembrick is not built";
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
