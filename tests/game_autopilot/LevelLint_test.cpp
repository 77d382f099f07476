// The shipped level data: the autopilot gets through every segment of the
// normal scenes from every lane.
#include <gtest/gtest.h>

#include "game/autopilot/LevelLint.h"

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
