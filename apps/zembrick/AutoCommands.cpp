// zembrick's headless tools: the autopilot, recording and replaying a run,
// and the level lint.
#include "AutoCommands.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "game/autopilot/Autopilot.h"
#include "game/autopilot/HeadlessRun.h"
#include "game/autopilot/LevelLint.h"
#include "game/base/Modules.h"

namespace {

bool ReadText(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

}  // namespace

int RunAutopilotCommand(const AutoCommand& c) {
  RunOptions o;
  o.contentDir = c.contentDir;
  o.dataDir = c.dataDir;
  o.seed = c.seed;
  o.seconds = c.seconds;
  o.autopilot = c.replayFile.empty();
  o.payWhenKeysAllow = c.payWhenKeysAllow;
  o.width = c.width;
  o.height = c.height;
  o.stopAtRunEnd = !c.keepPlaying;
  const Autopilot::Videos videos = c.videos == "watch"  ? Autopilot::Videos::watch
                                   : c.videos == "skip" ? Autopilot::Videos::skip
                                                        : Autopilot::Videos::none;
  o.makePilot = [videos](Autopilot& pilot) { pilot.videos = videos; };
  if (c.noGuide && c.replayFile.empty()) {
    // A start of its own that saves the guide as done, so a recording's
    // copy of the store already holds it.
    RunOptions mark = o;
    mark.autopilot = false;
    bool saved = false;
    mark.onMainScene = [&] {
      Modules::gameGuide = "NO";
      Modules::SaveGameGuide();
      saved = true;
    };
    mark.afterFrame = [&](int64_t) { return !saved; };
    PlayHeadless(mark);
  }
  try {
    if (!c.replayFile.empty()) {
      std::string text;
      if (!ReadText(c.replayFile, text)) {
        std::fprintf(stderr, "zembrick: cannot read %s\n", c.replayFile.c_str());
        return 1;
      }
      const Recording recording = Recording::Parse(text, c.replayFile);
      o.seconds = -1.0;  // the recording says where it ends
      const RunReport r = PlayHeadless(o, nullptr, &recording);
      std::printf("%s\n", r.Json().c_str());
      const std::string diff = CompareEnd(recording, r);
      if (!diff.empty()) {
        std::fprintf(stderr, "zembrick: the replay did not reach the recorded end: %s\n", diff.c_str());
        return 2;
      }
      return 0;
    }
    Recording recording;
    const RunReport r = PlayHeadless(o, c.recordFile.empty() ? nullptr : &recording);
    std::printf("%s\n", r.Json().c_str());
    if (!c.recordFile.empty()) {
      std::ofstream out(c.recordFile, std::ios::binary | std::ios::trunc);
      out << recording.Write();
      out.close();
      if (!out) {
        std::fprintf(stderr, "zembrick: cannot write %s\n", c.recordFile.c_str());
        return 1;
      }
    }
    return 0;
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
    o.progress = [&](const std::string&, int, const std::string&) { ++done; };
    const std::vector<LintFailure> failures = LintLevels(o);
    for (const LintFailure& f : failures)
      std::printf("%s lane %d: %s\n", f.code.c_str(), f.lane, f.what.c_str());
    std::printf("%d segment runs, %zu not passed\n", done, failures.size());
    return failures.empty() ? 0 : 3;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zembrick: %s\n", e.what());
    return 1;
  }
}
