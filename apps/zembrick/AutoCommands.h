#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/InputScript.h"

namespace engine {
class World;
}

struct AutoCommand {
  std::string contentDir, dataDir;
  uint64_t seed = 1;
  double seconds = -1.0;
  int64_t frames = -1;
  bool autopilot = false;
  double skill = 1.0;  // the autopilot's share of right decisions
  bool payWhenKeysAllow = false;
  int width = 480, height = 800;
  std::string recordFile, replayFile;
  bool keepPlaying = false;
  bool noGuide = false;                            // a returning player: the first-run guide is marked done
  std::vector<engine::InputScript::Entry> inputs;  // a script's commands (no autopilot)
  std::string inputsSource;
  bool progress = false;  // a line on stderr every ten seconds in play
  bool online = false;    // use the score service (never with --record or --replay)
  // Draws the world and writes the picture of the run (at its end, or at
  // the last frame); false when it could not be written.
  std::function<bool(engine::World&)> picture;
  std::string videos = "none";  // rewarded videos: none, watch (to the end) or skip (closed at once)
  // One online race (quick match) instead of a run, paced to real time and
  // drawn every frame (drawFrame) so the live view has pictures to send.
  bool race = false;
  // Draws each frame (a race's live view, or --window); realTime paces the
  // frames to the clock, as a player watching needs.
  std::function<void(engine::World&)> drawFrame;
  bool realTime = false;
  // True once the player closed the window: the run ends there, as at its
  // time limit (Ctrl-C stays a stop by a signal).
  std::function<bool()> closed;
  // A picture of the race, written at this second of the race (< 0: none).
  double raceShotAt = -1.0;
  std::function<bool(engine::World&)> raceShot;
  // > 0: press the record button when play begins and stop after this many
  // seconds (or at the crash); `videoFrame` draws and reads back a frame
  // when the recorder asks for one, `videoDone` waits for the file.
  double recordVideoSeconds = 0.0;
  std::function<void(engine::World&)> videoFrame;
  std::function<void()> videoDone;
};

// A headless game: the autopilot, a script, --record FILE, --replay FILE.
// Prints the run's JSON line; exit 1 on an error, 2 when a replay ends
// differently from its recording, 130 when stopped by a signal (a closed
// window is a normal end: 0).
int RunAutopilotCommand(const AutoCommand& command);
// Marks the first-run guide done in the player's profile, by a start of the
// game of its own. Throws what the start throws.
void MarkGuideDone(const std::string& contentDir, const std::string& dataDir);
// lint-levels: prints each segment and lane the autopilot could not pass;
// exit 3 when there is one.
int RunLintLevelsCommand(const std::string& contentDir, uint64_t seed, const std::vector<std::string>& codes);
