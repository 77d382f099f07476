// The shipped level data: the autopilot gets through every segment of the
// normal scenes from every lane.
#include <gtest/gtest.h>

#include "game/autopilot/LevelLint.h"

#include <cstdio>

#include "content/DataLoader.h"
#include "engine/EngineTypes.h"
#include "engine/core/World.h"

namespace {

TEST(LevelLint, TheAutopilotPassesEverySegmentFromEveryLane) {
  LintOptions o;
  o.contentDir = ZEM_SOURCE_CONTENT_DIR;
  int runs = 0;
  o.progress = [&](const std::string&, int, const std::string&) { ++runs; };
  const std::vector<LintFailure> failures = LintLevels(o);
  for (const LintFailure& f : failures) ADD_FAILURE() << f.code << " from lane " << f.lane << ": " << f.what;
  EXPECT_EQ(runs, 3 * static_cast<int>(LintableCodes(o.contentDir).size()));
}

}  // namespace

// A side wall the hero can jump over leaves the road open; one as high as
// the hero can reach, over the whole length, closes it.
TEST(LevelLint, RoadSidesMustStopTheHeroAtEveryHeight) {
  engine::RegisterEngineTypes();
  const auto wall = [](const char* name, float x, float height, float length, float z) {
    char buf[256];
    std::snprintf(
        buf, sizeof buf,
        R"({"name": "%s", "position": [%g, 0, %g], "components": [{"type": "BoxCollider", "size": [0.4, %g, %g], "center": [0, %g, 0]}]})",
        name, x, z, height, length, 0.5f * height);
    return std::string(buf);
  };
  const struct {
    std::string walls;
    const char* gap;
  } cases[] = {
      {wall("L", -7.85f, 120, 20, 0) + "," + wall("R", 7.85f, 120, 20, 0), ""},
      {wall("L", -7.85f, 1.4f, 20, 0) + "," + wall("R", 7.85f, 120, 20, 0),
       "the left side is open to the hero from z 0.0"},
      {wall("L", -7.85f, 120, 20, 0) + "," + wall("R", 7.85f, 120, 10, -5),
       "the right side is open to the hero from z 10.0"},
      {wall("L", -7.85f, 120, 10, -5) + "," + wall("L2", -7.85f, 120, 10, 5) + "," + wall("R", 7.85f, 120, 20, 0), ""},
      // In a lane it is an obstacle, not a side.
      {wall("L", -5.0f, 120, 20, 0) + "," + wall("R", 7.85f, 120, 20, 0),
       "the left side is open to the hero from z 0.0"},
  };
  for (const auto& c : cases) {
    engine::World world;
    const std::string text = R"({"templates": [{"name": "Seg", "children": [)" + c.walls + "]}]}";
    const content::LoadResult loaded = content::DataLoader(world).LoadText(text, "seg.json");
    ASSERT_EQ(loaded.templates.size(), 1u);
    EXPECT_EQ(RoadSideGap(*loaded.templates[0], 20.0f), c.gap) << c.walls;
  }
}

// A variant is drawn from a free copy of it in the list, outside the window
// of slots the list needs next and the ones still shown behind.
TEST(LevelLint, AVariantThatCanNeverBeDrawnIsReported) {
  const std::map<std::string, std::vector<std::string>> variants = {{"X", {"V"}}};
  const struct {
    std::vector<std::string> list;
    std::vector<std::string> never;
  } cases[] = {
      {{"X", "a", "b", "c", "V", "d", "e", "f"}, {}},
      {{"X", "a", "V", "c", "d", "e", "f", "g"}, {"X at slot 0: its variant V"}},  // in the window ahead
      {{"X", "a", "b", "c", "d", "e", "V", "g"}, {"X at slot 0: its variant V"}},  // still shown behind
      {{"a", "b", "c", "d", "e", "f", "X", "V"}, {"X at slot 6: its variant V"}},  // the window wraps round
      {{"V", "a", "b", "c", "d", "e", "X", "f"}, {"X at slot 6: its variant V"}},
      {{"X", "a", "b", "c", "V", "d", "X", "e"}, {"X at slot 6: its variant V"}},  // one slot reaches it
      {{"X", "a", "b", "c", "d", "V", "e", "f", "g", "h", "X", "i"}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(VariantsNeverDrawn(c.list, variants, 4), c.never) << c.list.size();
}
