// `zembrick profile` as players and support run it on a data folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "game/base/Modules.h"
#include "game/base/SaveLoadData.h"
#include "game/screens/LoadDataGame.h"
#include "platform/PlayerData.h"
#include "platform/TempDir.h"
#include "support/RunGame.h"

namespace {

// Runs the command with a neutral language and parses its "field = value" lines.
std::map<std::string, std::string> Profile(const std::string& dataDir, int* status, const std::string& options = "") {
  // The options go in front of the subcommand, so a call can pass something like --seed 7 without
  // touching the data folder argument.
  const test_support::GameRun run = test_support::RunGame(options + " profile --data-dir '" + dataDir + "'");
  std::map<std::string, std::string> values;
  size_t start = 0;
  while (start < run.out.size()) {
    size_t end = run.out.find('\n', start);
    // A last line without a newline still counts: end becomes the size of the output, and start
    // then moves past it, which ends the loop.
    if (end == std::string::npos) end = run.out.size();
    const std::string l = run.out.substr(start, end - start);
    // The first " = " splits the line, so a value may contain that text itself. In "totalCoin =
    // 750" eq is 9 and the value begins at 12. Lines without the separator are skipped.
    const size_t eq = l.find(" = ");
    if (eq != std::string::npos) values[l.substr(0, eq)] = l.substr(eq + 3);
    start = end + 1;
  }
  *status = run.status;
  return values;
}

// Every file of the folder with its bytes.
std::map<std::string, std::string> Folder(const std::string& dir) {
  // The map sorts by file name, so two snapshots compare equal whatever order the directory is
  // listed in. The folder must exist, or the iterator throws.
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(e.path(), std::ios::binary);
    out[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

}  // namespace

TEST(ProfileCommand, PrintsWhatAStartWouldLoadAndWritesNothing) {
  if (!test_support::GameBuilt()) GTEST_SKIP() << "zembrick is not built";
  TempDir dir;
  const std::string folder = dir.File("data");
  int status = -1;
  auto v = Profile(folder, &status);
  // status is a raw wait status, so WEXITSTATUS means something only once WIFEXITED holds.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::map<std::string, std::string> fresh = {
      {"totalCoin", "0"},          {"totalKey", "0"},         {"totalSkis", "5"},        {"totalHeadStart", "3"},
      {"totalScoreBooster", "0"},  {"totalScore", "100"},     {"codeHeroUse", "001"},    {"codeSkisUse", "001"},
      {"listHeroUnlock", "001"},   {"volumeBackground", "1"}, {"volumeAction", "1"},     {"valueSensitivity", "60"},
      {"gameGuide", "YES"},        {"newMissions", "true"},   {"newChallenge", "true"},  {"totalUseGame", "1"},
      {"levelUpgradeMagnet", "0"}, {"fbName", "No name"},     {"coinMaxInvite", "5000"},
  };
  // A field that was not printed reads as an empty string here and fails its own line.
  for (const auto& [field, value] : fresh) EXPECT_EQ(v[field], value) << field;
  EXPECT_FALSE(std::filesystem::exists(folder)) << "looking made the data folder";

  {
    // The game's own start today, and some progress.
    std::filesystem::create_directories(folder);
    platform::PlayerData data(folder);
    Modules::ResetToDefaults();
    // StartSequence replaces this key with the device's own, and the saves below write their
    // checking copies under that one.
    SaveLoadData::khoaBiMat = SaveLoadData::kStartingKey;
    LoadDataGame::StartSequence();
    Modules::totalCoin = 750;
    Modules::totalKey = 12;
    Modules::SaveCoin();
    Modules::SaveKey();
  }
  const auto before = Folder(folder);
  for (int look = 0; look < 2; ++look) {
    // The start above stored a count of 1, so each look must print 2. Had the first look stored
    // its count, the second would print 3.
    v = Profile(folder, &status);
    EXPECT_EQ(v["totalCoin"], "750");
    EXPECT_EQ(v["totalUseGame"], "2") << "what the next start counts, each time: nothing was counted";
    EXPECT_EQ(v["newMissions"], "false");
  }
  EXPECT_EQ(Folder(folder), before);

  {
    // A day change is shown, and left for the game's own start.
    platform::PlayerData data(folder);
    // No start sequence runs in this block, so the device key is set by hand. Under any other key
    // the command could not verify the old day.
    SaveLoadData::khoaBiMat = data.Identity().UniqueIdentifier().substr(0, 5);
    SaveLoadData::SaveData("SaveOldDay", "1;1;2000", true);
    SaveLoadData::khoaBiMat = SaveLoadData::kStartingKey;
  }
  v = Profile(folder, &status);
  EXPECT_EQ(v["newMissions"], "true");
  {
    platform::PlayerData data(folder);
    Modules::ResetToDefaults();
    // The real start still finds the old date, so the look before it did not store today's.
    LoadDataGame::StartSequence();
    EXPECT_TRUE(Modules::newMissions);
    SaveLoadData::khoaBiMat = SaveLoadData::kStartingKey;
  }

  {
    // A value changed by hand in the store file reads as its default.
    platform::PlayerData data(folder);
    // Only the value changes. Its checking copy still stands for 750, so the pair no longer
    // matches and the coins read as 0.
    data.Store().SetString("SaveCoin", "99999");
    data.Store().Save();
  }
  v = Profile(folder, &status);
  EXPECT_EQ(v["totalCoin"], "0");
  EXPECT_EQ(v["totalKey"], "12");
  Modules::ResetToDefaults();
}

TEST(ProfileCommand, NewPlayersGetTheirOwnOnlineNamesUnlessTheSeedIsFixed) {
  if (!test_support::GameBuilt()) GTEST_SKIP() << "zembrick is not built";
  TempDir dir;
  int status = -1;
  // Names are drawn from the random source until the player confirms one.
  auto names = [&](const std::string& options) {
    auto v = Profile(dir.File("data"), &status, options);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return v["namePlayOnline"] + " " + v["nameRoomOnline"];
  };
  const std::string first = names(""), second = names(""), third = names("");
  // Two draws may agree by chance, so the test fails only when three in a row are the same.
  EXPECT_FALSE(first == second && second == third) << first << ": every start draws the same";
  EXPECT_EQ(names("--seed 7"), names("--seed 7"));
}
