// The game's wiring: every needed hook is bound by the one binder, an unbound
// one is named at start, and game folders include only floors below them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "engine/core/TypeInfo.h"
#include "game/GameHooksBind.h"
#include "game/base/GameHooks.h"

namespace fs = std::filesystem;

TEST(GameHooks, TheBinderLeavesNoNeededHookEmptyAndAnEmptyOneIsNamedAtStart) {
  GameHooks::Reset();
  EXPECT_FALSE(GameHooks::Unbound().empty());
  BindGameHooks([](const std::string&) {});
  EXPECT_EQ(GameHooks::Unbound(), std::vector<std::string>{});
  EXPECT_NO_THROW(GameHooks::RequireBound());

  GameHooks::stopRecord = nullptr;
  try {
    GameHooks::RequireBound();
    ADD_FAILURE() << "an empty needed hook passed";
  } catch (const engine::UsageError& e) {
    EXPECT_NE(std::string(e.what()).find("stopRecord"), std::string::npos) << e.what();
  }
  GameHooks::Reset();
  EXPECT_FALSE(GameHooks::playAudioClip);
}

TEST(GameFloors, GameFoldersIncludeOnlyTheirOwnFloorOrLowerOnes) {
  // Lowest first; folders on one floor do not include each other. The files
  // at the top of src/game wire the floors; the autopilot drives all of it.
  const std::map<std::string, int> floor = {
      {"base", 0},     {"world", 1},   {"hero", 2}, {"presentation", 3}, {"progression", 4}, {"online", 4},
      {"services", 4}, {"screens", 5}, {"", 6},     {"autopilot", 7},
  };
  const fs::path game = fs::path(ZEM_SOURCE_CONTENT_DIR) / ".." / "src" / "game";
  // "game/hero/X.h" names the hero floor; "game/GameApp.h" the top-level files ("").
  const std::regex include(R"re(#include "game/(([a-z]+)/)?[A-Za-z]+\.h")re");
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(game)) {
    if (!entry.is_regular_file()) continue;
    const fs::path rel = fs::relative(entry.path(), game);
    const bool top = std::next(rel.begin()) == rel.end();
    const std::string from = top ? "" : rel.begin()->string();
    ASSERT_TRUE(floor.count(from)) << "game folder without a floor: " << from;
    std::ifstream in(entry.path());
    std::string line;
    ++files;
    while (std::getline(in, line)) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string to = m[2];
      ASSERT_TRUE(floor.count(to)) << rel << " includes unknown folder " << to;
      if (to == from) continue;
      EXPECT_LT(floor.at(to), floor.at(from)) << rel << " includes " << line;
    }
  }
  EXPECT_GT(files, 0);
}
