// Without --seed every run draws its own seed from the system; a recording
// keeps the seed it was made with, so its replay still ends as recorded.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/TempDir.h"
#include "support/RunGame.h"

namespace {

int Game(const std::string& args) {
  const int status = std::system((test_support::GamePath() + " --headless " + args + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string SeedLine(const std::string& recording) {
  std::ifstream in(recording);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("seed ", 0) == 0) return line;
  return {};
}

}  // namespace

TEST(RecordedSeed, UnseededRecordingsDifferAndEachReplaysToItsEnd) {
  if (!test_support::GameBuilt()) GTEST_SKIP() << "zembrick is not built";
  TempDir dir;
  std::string seeds[2];
  for (int i = 0; i < 2; ++i) {
    const std::string rec = dir.File("run" + std::to_string(i) + ".txt");
    ASSERT_EQ(Game("--autopilot --seconds 5 --record " + rec + " --data-dir " + dir.File("data" + std::to_string(i))),
              0);
    seeds[i] = SeedLine(rec);
    ASSERT_FALSE(seeds[i].empty());
    // A replay plays in a folder of its own (a --data-dir is refused there).
    EXPECT_EQ(Game("--replay " + rec), 0) << seeds[i];
  }
  EXPECT_NE(seeds[0], seeds[1]);
}
