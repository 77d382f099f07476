#pragma once
// One whole headless game from a fresh start: the loading screen, the home
// screen and a run, frame by frame at 60 Hz, with the autopilot playing or a
// recording replayed. Watches the run as a player's result page would: time
// in play, distance, score, coins, keys, power-ups, and how the run ended.
#include <cstdint>
#include <functional>
#include <string>

#include "game/autopilot/Recording.h"

class Autopilot;

struct RunReport {
  int64_t frames = 0;        // frames stepped in all
  double playSeconds = 0.0;  // simulated seconds in play
  double distance = 0.0;     // world units the road moved in play
  double score = 0.0;
  int coins = 0;
  int keys = 0;      // keys picked up
  int powerUps = 0;  // power-ups switched on
  int headOnHits = 0;  // times a box pushed the hero back
  std::string hitsAt;  // where the first few were: "A08/-1@123.4" (segment/lane@seconds in play)
  bool ended = false;  // a run-ending hit (or leaving the world) ended the run
  int64_t endFrame = -1;
  std::string cause;    // "time" when the limit came first
  std::string segment;  // code of the segment under the hero at the end
  int lane = 0;
  // With more runs in one game (keep playing): how many were started, the
  // longest one in seconds of play, and how each ended ("front@A06/1 881.5",
  // the first twenty). The fields above then tell of the last run.
  int runs = 0;
  double longestRun = 0.0;
  std::string ends;
  // The scenes the stream ran, by index in order ("0 2 3 2"), the balloons
  // and bonus roads taken, and how each bonus road ended ("box", "hit", "trap", "end").
  std::string scenes;
  int balloons = 0;
  int bonusRoads = 0;
  int bonusBoxes = 0;
  std::string bonusEnds;

  RunEnd End() const;
  // The one-line result of a headless run.
  std::string Json() const;
};

struct RunOptions {
  std::string contentDir;
  std::string dataDir;  // the player's folder; a replay makes its own
  uint64_t seed = 1;
  double seconds = -1.0;  // simulated seconds to run at most; < 0: no limit
  bool autopilot = false;
  bool payWhenKeysAllow = false;
  int width = 480, height = 800;
  // Stop at the end of the run (the crash, or the game over after paid save-mes).
  bool stopAtRunEnd = true;
  // Called once the main scene is made, before its first frame: the place
  // to change profile values the reset reads.
  std::function<void()> onMainScene;
  // Called after every frame; false stops.
  std::function<bool(int64_t frame)> afterFrame;
  // Called once with the autopilot before it plays, and with the report
  // that fills while the game runs.
  std::function<void(Autopilot&)> makePilot;
  std::function<void(RunReport&)> report;
};

// Plays a game. With `record`, fills it with what a replay needs; with
// `replay`, starts from its save and feeds its inputs (its seed, clock,
// screen and save-me choice win over the options).
RunReport PlayHeadless(const RunOptions& options, Recording* record = nullptr, const Recording* replay = nullptr);

// The first difference between a replay's end and the recorded one, or empty.
std::string CompareEnd(const Recording& recorded, const RunReport& replayed);
