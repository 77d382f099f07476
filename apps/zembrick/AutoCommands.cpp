// zembrick's headless tools: the autopilot, scripted headless runs,
// recording and replaying a run, and the level lint.
#include "AutoCommands.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/GameObject.h"
#include "game/autopilot/Autopilot.h"
#include "game/autopilot/HeadlessRun.h"
#include "game/autopilot/LevelLint.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/online/NetworkMagnager.h"
#include "game/screens/PageMainGame.h"
#include "platform/VideoRecorder.h"

namespace {

// Refuses a directory first, because some standard libraries open one as a stream without an error
// and the text would then come back empty. `out` is assigned only on success.
bool ReadText(const std::string& path, std::string& out) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// How an online race goes, read after each frame: when it starts, how it
// ends, and when its counters were posted after the result box.
struct RaceWatch {
  // -1 marks an event that has not happened; frame 0 is a valid frame, so the tests are for < 0.
  int64_t startFrame = -1, resultFrame = -1, homeFrame = -1, idleFrames = 0;
  int winNow = 0, loseNow = 0, failNow = 0;
  bool shotTaken = false, shotOk = false, posted = false;

  // False once the race is over and posted (or never came).
  bool After(int64_t frame, const Autopilot* pilot) {
    const NetworkMagnager::LiveStats& st = NetworkMagnager::Stats();
    // Latched once, so the race's length is counted from the first frame that showed it started.
    if (startFrame < 0 && Modules::startViewOnline) startFrame = frame;
    if (st.result != 0 && resultFrame < 0) {
      resultFrame = frame;
      // Copied in the frame where the result first appears, because the live counters all reading
      // zero is what later counts as posted. Json() prints these copies.
      winNow = Modules::winNow, loseNow = Modules::loseNow, failNow = Modules::failNow;
    }
    PageMainGame* page = PageMainGame::Current();
    const bool home = Modules::statusGame == StatusGame::menu && page && page->CheckNoMessageShow();
    if (resultFrame >= 0 && home) {
      if (homeFrame < 0) homeFrame = frame;
      posted = Modules::winNow + Modules::loseNow + Modules::failNow == 0;
      // The post is sent when the result box opens; ten seconds at most.
      return !posted && frame - homeFrame < 600;
    }
    // Asked for a match and back home without a race: the service said no.
    idleFrames = pilot && pilot->RaceAsked() && startFrame < 0 && home ? idleFrames + 1 : 0;
    return idleFrames < 120;
  }

  // The three Now counters are the values kept at the result; totalWin, bonusWin and totalCoin are
  // read at the time of the call, so call it after the run.
  std::string Json() const {
    const NetworkMagnager::LiveStats& st = NetworkMagnager::Stats();
    // Frames count 60 to the second: a start at 120 and a result at 1920 give 30.00. Without both
    // ends it is 0.
    const double seconds = startFrame >= 0 && resultFrame >= 0 ? (resultFrame - startFrame) / 60.0 : 0.0;
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "{\"race\": \"%s\", \"raceSeconds\": %.2f, \"winNow\": %d, \"loseNow\": %d, \"failNow\": %d, "
                  "\"posted\": %s, \"totalWin\": %d, \"bonusWin\": %d, \"totalCoin\": %d, \"framesSent\": %d, "
                  "\"bytesSent\": %lld, \"framesShown\": %d, \"framesNonBlank\": %d}",
                  st.result == 1    ? "won"
                  : st.result == 2  ? "lost"
                  : startFrame >= 0 ? "unfinished"
                                    : "none",
                  seconds, winNow, loseNow, failNow, posted ? "true" : "false", Modules::totalWin, Modules::bonusWin,
                  Modules::totalCoin, st.framesSent, st.bytesSent, st.framesShown, st.framesNonBlank);
    return buf;
  }
};

// Ctrl-C or a kill ends the run after its frame, so the replay's temporary
// folder is removed on the way out.
void OnSignal(int) { RequestStop(); }

}  // namespace

// Plays a separate headless run on the same data folder: the main-scene hook stores "NO" and saves
// it, and the frame hook then ends the run. A run that ends before that hook has fired is turned
// into an exception.
void MarkGuideDone(const std::string& contentDir, const std::string& dataDir) {
  RunOptions mark;
  mark.contentDir = contentDir;
  mark.dataDir = dataDir;
  bool saved = false;
  mark.onMainScene = [&] {
    Modules::gameGuide = "NO";
    Modules::SaveGameGuide();
    saved = true;
  };
  mark.afterFrame = [&](int64_t) { return !saved; };
  PlayHeadless(mark);
  if (!saved) throw std::runtime_error("the game did not reach its main scene to mark the guide done");
}

// Fills one RunOptions with hooks that share this function's locals by reference, then plays
// either a replay or a fresh run. The hooks must not be called after this function returns.
int RunAutopilotCommand(const AutoCommand& c) {
  RunOptions o;
  o.contentDir = c.contentDir;
  o.dataDir = c.dataDir;
  o.seed = c.seed;
  o.seconds = c.seconds;
  o.frames = c.frames;
  // A replay is driven by its recording, so the autopilot stays off even when it was asked for.
  o.autopilot = c.autopilot && c.replayFile.empty();
  o.payWhenKeysAllow = c.payWhenKeysAllow;
  o.width = c.width;
  o.height = c.height;
  o.stopAtRunEnd = !c.keepPlaying;
  o.online = c.online;
  o.inputs = c.inputs;
  // Left alone when empty, so the value RunOptions starts with stands.
  if (!c.inputsSource.empty()) o.inputsSource = c.inputsSource;
  const double skill = c.skill;
  const uint64_t seed = c.seed;
  // Any word other than "watch" or "skip" counts as none; no error is raised.
  const Autopilot::Videos videos = c.videos == "watch"  ? Autopilot::Videos::watch
                                   : c.videos == "skip" ? Autopilot::Videos::skip
                                                        : Autopilot::Videos::none;
  Autopilot* pilotNow = nullptr;
  // Also keeps the pilot's address for RaceWatch. Until this hook runs pilotNow is null, which
  // After() accepts.
  o.makePilot = [skill, seed, videos, &pilotNow](Autopilot& pilot) {
    pilot.videos = videos;
    if (skill < 1.0) pilot.SetSkill(skill, seed);
    pilotNow = &pilot;
  };
  RaceWatch race;
  if (c.race) {
    o.race = true;
    // RaceWatch decides when a race is over, so the end of a run must not stop it. Ten minutes is
    // the limit when the caller gave neither seconds nor frames.
    o.stopAtRunEnd = false;
    if (o.seconds < 0.0 && o.frames < 0) o.seconds = 600.0;
  }
  const RunReport* live = nullptr;
  // Gives the hooks a view of the report while the run goes on; they test it for null because it
  // is unset until this is called.
  o.report = [&](RunReport& r) { live = &r; };
  double nextProgress = 10.0;
  const auto started = std::chrono::steady_clock::now();
  bool closed = false;
  if (c.progress || c.race || c.realTime || c.closed)
    o.afterFrame = [&](int64_t frame) {
      // Asked before the pacing sleep, so a closed window ends the run without another wait.
      if (c.closed && c.closed()) {
        closed = true;
        return false;
      }
      if (c.progress && live && live->playSeconds >= nextProgress) {
        nextProgress += 10.0;
        std::fprintf(stderr, "zembrick: %.0f s in play (run %d): score %.0f, coins %d, distance %.0f\n",
                     live->playSeconds, live->runs, live->score, live->coins, live->distance);
      }
      // A race is played against another device in real time; a window at
      // the pace a player sees.
      if (c.race || c.realTime)
        std::this_thread::sleep_until(started + std::chrono::microseconds((frame + 1) * 1000000 / 60));
      if (!c.race) return true;
      return race.After(frame, pilotNow);
    };
  // The record button, pressed as a player would when the run begins.
  const int64_t recordFrames = std::llround(c.recordVideoSeconds * 60.0);
  int64_t recordedFrames = 0;
  bool recordPressed = false, recordStopped = false;
  if (recordFrames > 0) {
    // progressStep is a copy of the earlier hook, taken before the assignment replaces it; a
    // reference would make the hook call itself. It may be empty, and then the run simply goes on.
    o.afterFrame = [&, progressStep = o.afterFrame](int64_t frame) {
      PageMainGame* page = PageMainGame::Current();
      platform::VideoRecorder* sdk = platform::VideoRecorder::Current();
      if (page && sdk && !recordPressed && Modules::statusGame == StatusGame::play) {
        page->ButtonRecord();
        // Taken from the recorder, not assumed: if the press did not start a recording, it is
        // pressed again in the next frame of play.
        recordPressed = sdk->IsRecording();
        if (recordPressed) recordedFrames = 1;  // this frame is the first recorded
      } else if (recordPressed && !recordStopped && sdk && sdk->IsRecording()) {
        // For 2.5 seconds recordFrames is 150: the pressing frame counts as 1, the next 149 bring
        // it to 150, and the frame after that presses stop.
        if (recordedFrames >= recordFrames) {
          if (page) page->ButtonStopRecord();
          recordStopped = true;
        } else {
          ++recordedFrames;
        }
      }
      return progressStep ? progressStep(frame) : true;
    };
  }
  bool pictured = false, pictureOk = false;
  // The earlier of the two limits, or -1 for none: 1000 frames and 10 seconds give 600.
  int64_t lastFrame = o.frames;
  if (o.seconds >= 0.0 && (lastFrame < 0 || std::llround(o.seconds * 60.0) < lastFrame))
    lastFrame = std::llround(o.seconds * 60.0);
  const Recording* replaying = nullptr;
  if (c.race || c.drawFrame)
    o.render = [&](engine::World& world, int64_t frame) {
      if (c.drawFrame) c.drawFrame(world);
      if (!c.race) return;
      // The shot waits for the race's own clock: with a start at frame 200 and raceShotAt 5.0 it
      // falls on frame 500.
      if (c.raceShot && !race.shotTaken && race.startFrame >= 0 && (frame - race.startFrame) / 60.0 >= c.raceShotAt &&
          c.raceShotAt >= 0.0) {
        // Set before the attempt, so a picture that fails is not tried again and is reported as
        // not written.
        race.shotTaken = true;
        race.shotOk = c.raceShot(world);
      }
    };
  if (c.picture || c.videoFrame)
    o.render = [&](engine::World& world, int64_t frame) {
      if (c.videoFrame)
        c.videoFrame(world);
      else if (c.drawFrame)
        c.drawFrame(world);
      if (!c.picture) return;
      const bool end = live && live->ended;
      // Frames count from 0, so a limit of 600 has its last frame at 599.
      const bool last = (lastFrame >= 0 && frame + 1 >= lastFrame) || (replaying && frame >= replaying->end.frame);
      if (pictured || !(end || last)) return;
      pictured = true;
      pictureOk = c.picture(world);
    };
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // A signal outranks every other result. A missing picture turns only a 0 into 1, so a replay's 2
  // is kept.
  auto finish = [&](int code) {
    if (StopRequested()) {
      std::fprintf(stderr, "zembrick: stopped by a signal\n");
      return 130;
    }
    if (c.picture && !pictureOk) {
      std::fprintf(stderr, "zembrick: the picture of the run was %s\n", pictured ? "not written" : "not taken");
      return code == 0 ? 1 : code;
    }
    return code;
  };
  try {
    if (c.noGuide && c.replayFile.empty()) MarkGuideDone(c.contentDir, c.dataDir);
    if (!c.replayFile.empty()) {
      std::string text;
      if (!ReadText(c.replayFile, text)) {
        std::fprintf(stderr, "zembrick: cannot read %s\n", c.replayFile.c_str());
        return 1;
      }
      const Recording recording = Recording::Parse(text, c.replayFile);
      // The render hook reads this during PlayHeadless, so the recording must outlive that call.
      replaying = &recording;
      o.seconds = -1.0;  // the recording says where it ends
      o.frames = -1;
      const RunReport r = PlayHeadless(o, nullptr, &recording);
      std::printf("%s\n", r.Json().c_str());
      // A run cut short cannot match the recorded end, so the comparison is skipped.
      if (StopRequested()) return finish(0);
      const std::string diff = CompareEnd(recording, r);
      if (!diff.empty()) {
        std::fprintf(stderr, "zembrick: the replay did not reach the recorded end: %s\n", diff.c_str());
        return finish(2);
      }
      return finish(0);
    }
    Recording recording;
    const RunReport r = PlayHeadless(o, c.recordFile.empty() ? nullptr : &recording);
    if (c.race) {
      std::printf("%s\n", race.Json().c_str());
      if (c.raceShot && !race.shotOk) {
        std::fprintf(stderr, "zembrick: the picture of the race was %s\n",
                     race.shotTaken ? "not written" : "not taken");
        return finish(1);
      }
      return finish(0);
    }
    std::printf("%s\n", r.Json().c_str());
    if (closed)
      std::fprintf(stderr, "zembrick: the window was closed, after %.1f s (%lld frames)\n", r.frames / 60.0,
                   static_cast<long long>(r.frames));
    if (c.videoDone) c.videoDone();
    // An interrupted run leaves no recording, and an existing file of that name is not truncated.
    if (!c.recordFile.empty() && !StopRequested()) {
      std::ofstream out(c.recordFile, std::ios::binary | std::ios::trunc);
      out << recording.Write();
      // Closed before the test, since a failed write of buffered data may show only when it is
      // flushed.
      out.close();
      if (!out) {
        std::fprintf(stderr, "zembrick: cannot write %s\n", c.recordFile.c_str());
        return 1;
      }
    }
    return finish(0);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zembrick: %s\n", e.what());
    return 1;
  }
}

int RunLintLevelsCommand(const std::string& contentDir, uint64_t seed, const std::vector<std::string>& codes) {
  try {
    LintOptions o;
    o.contentDir = contentDir;
    o.seed = seed;
    o.codes = codes;
    int done = 0;
    // Called by the linter as it works; the count is used only for the summary line.
    o.progress = [&](const std::string&, int, const std::string&) { ++done; };
    const std::vector<LintFailure> failures = LintLevels(o);
    for (const LintFailure& f : failures) std::printf("%s lane %d: %s\n", f.code.c_str(), f.lane, f.what.c_str());
    std::printf("%d segment runs, %zu not passed\n", done, failures.size());
    return failures.empty() ? 0 : 3;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zembrick: %s\n", e.what());
    return 1;
  }
}
