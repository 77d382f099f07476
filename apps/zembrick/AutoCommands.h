#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct AutoCommand {
  std::string contentDir, dataDir;
  uint64_t seed = 1;
  double seconds = -1.0;
  bool payWhenKeysAllow = false;
  int width = 480, height = 800;
  std::string recordFile, replayFile;
  bool keepPlaying = false;
  bool noGuide = false;  // a returning player: the first-run guide is marked done
  std::string videos = "none";  // rewarded videos: none, watch (to the end) or skip (closed at once)
};

// --autopilot, --record FILE, --replay FILE: prints the run's JSON line.
// Exit 2 when a replay ends differently from its recording.
int RunAutopilotCommand(const AutoCommand& command);
// lint-levels: prints each segment and lane the autopilot could not pass;
// exit 3 when there is one.
int RunLintLevelsCommand(const std::string& contentDir, uint64_t seed, const std::vector<std::string>& codes);
