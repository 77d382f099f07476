#pragma once
// One whole headless game from a fresh start: the loading screen, the home
// screen and a run, frame by frame at 60 Hz, with the autopilot playing or a
// recording replayed. Watches the run as a player's result page would: time
// in play, distance, score, coins, keys, power-ups, and how the run ended.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/autopilot/Recording.h"

namespace engine {
class World;
}

class Autopilot;

struct RunReport {
  int64_t frames = 0;  // frames stepped in all
  // The last run (the one going on, or the one that ended last).
  double seconds = 0.0;   // simulated seconds in play
  double distance = 0.0;  // world units the road moved in play
  double score = 0.0;
  int coins = 0;
  int keys = 0;        // keys picked up
  int powerUps = 0;    // power-ups switched on
  int headOnHits = 0;  // times a box pushed the hero back
  std::string hitsAt;  // where the first few were: "A08/-1@123.4" (segment/lane@seconds in the run)
  bool ended = false;  // a run-ending hit (or leaving the world) ended it
  int64_t endFrame = -1;
  std::string cause;    // "time" when the limit came first
  std::string segment;  // code of the segment under the hero at the end
  int lane = 0;
  // The whole game, over every run (keep playing): how many were started,
  // the longest one in seconds of play, how each ended ("front@A06/1 881.5",
  // the first twenty), and the sums of the run figures.
  int runs = 0;
  double longestRun = 0.0;
  std::string ends;
  double playSeconds = 0.0;
  double totalDistance = 0.0;
  int totalKeys = 0, totalPowerUps = 0, totalHeadOnHits = 0;
  // Where the game was left: the scene, the game status and the hero's x.
  std::string scene;
  int statusGame = 0;
  float heroX = 0.0f;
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
  int64_t frames = -1;    // frames to run at most; < 0: no limit
  bool autopilot = false;
  bool payWhenKeysAllow = false;
  int width = 480, height = 800;
  // Stop at the end of the run (the crash, or the game over after paid save-mes).
  bool stopAtRunEnd = true;
  // Talk to the score service as a windowed game does (for measuring with a
  // server); off, every request fails at once, so a run plays the same anywhere.
  bool online = false;
  // One online race through the room service (online too): the autopilot
  // asks for a quick match instead of tapping play.
  bool race = false;
  // Called once the main scene is made, before its first frame: the place
  // to change profile values the reset reads.
  std::function<void()> onMainScene;
  // Called after every frame; false stops.
  std::function<bool(int64_t frame)> afterFrame;
  // Called once with the autopilot before it plays, and with the report
  // that fills while the game runs.
  std::function<void(Autopilot&)> makePilot;
  // Scripted commands (--inputs), played and recorded like the autopilot's.
  std::vector<engine::InputScript::Entry> inputs;
  std::string inputsSource = "input";  // named in its errors
  // Called after every frame is stepped, before the checks: the place to
  // draw it (a picture of the run).
  std::function<void(engine::World&, int64_t frame)> render;
  std::function<void(RunReport&)> report;
};

// Plays a game. With `record`, fills it with what a replay needs; with
// `replay`, starts from its save and feeds its inputs (its seed, clock,
// screen and save-me choice win over the options).
RunReport PlayHeadless(const RunOptions& options, Recording* record = nullptr, const Recording* replay = nullptr);

// Asks a running PlayHeadless to stop after its frame, the way a signal
// handler may (it only sets a flag), so its temporary folder is removed.
void RequestStop();
bool StopRequested();

// The first difference between a replay's end and the recorded one, or empty.
std::string CompareEnd(const Recording& recorded, const RunReport& replayed);
