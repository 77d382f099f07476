#include "game/autopilot/HeadlessRun.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "engine/EngineTypes.h"
#include "engine/core/Clock.h"
#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#include "game/GameApp.h"
#include "game/autopilot/Autopilot.h"
#include "game/base/GameSettings.h"
#include "game/base/Modules.h"
#include "game/base/SaveLoadData.h"
#include "game/hero/HeroCollisionReport.h"
#include "game/hero/HeroController.h"
#include "game/screens/MessageSaveMe.h"
#include "game/world/TerrainController.h"
#include "game/world/TerrainInformation.h"
#include "platform/Http.h"
#include "platform/PlayerData.h"

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
volatile std::sig_atomic_t gStop = 0;

// A fresh folder of the replay's own, removed when the replay is done.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "zembrick-replay-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder for the replay's save");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void RestoreSave(const Recording& r, const std::string& folder) {
  if (!r.deviceId.empty()) {
    std::ofstream id(fs::path(folder) / platform::FileDeviceIdentity::kFileName);
    id << r.deviceId << '\n';
  }
  platform::SettingsStore store((fs::path(folder) / platform::SettingsStore::kFileName).string());
  for (const auto& e : r.store) {
    if (e.isInt)
      store.SetInt(e.key, e.intValue);
    else
      store.SetString(e.key, e.text);
  }
  store.Save();
}

// Taps at points of the screen, fed after the script's events: the press in
// the frame it falls due, the release in the next, as a finger's tap.
class TouchFeed {
 public:
  TouchFeed() { touches_.reserve(64); }
  void Add(double seconds, engine::Vec2 where) { touches_.push_back({seconds, where, false}); }
  void Feed(double now) {
    const engine::Vec2 screen(static_cast<float>(engine::Screen::width()),
                              static_cast<float>(engine::Screen::height()));
    while (next_ < touches_.size()) {
      Touch& t = touches_[next_];
      if (t.pressed) {
        engine::Input::PointerRelease(t.where * screen);
        ++next_;
        continue;
      }
      if (t.seconds > now + kFrame * 0.5) return;
      engine::Input::PointerPress(t.where * screen);
      t.pressed = true;
      return;
    }
  }

 private:
  struct Touch {
    double seconds;
    engine::Vec2 where;
    bool pressed;
  };
  std::vector<Touch> touches_;
  size_t next_ = 0;
};

HeroController* Hero() {
  engine::GameObject* o = Modules::mainCharacter.Get();
  return o ? o->GetComponent<HeroController>() : nullptr;
}

std::string SegmentUnderHero() {
  TerrainController* terrain = TerrainController::mainTerrain.Get();
  if (!terrain) return {};
  for (const auto& ref : terrain->listShowTerrain) {
    engine::GameObject* seg = ref.Get();
    if (!seg) continue;
    const auto* info = seg->GetComponent<TerrainInformation>();
    if (!info) continue;
    const float z = seg->transform().position().z;
    if (std::abs(z) <= 0.5f * info->lengthTerrain) return info->codeTerrain;
  }
  return {};
}

std::string CauseOfEnd(const HeroController* hero) {
  if (!hero) return "over";
  const engine::Vec3 p = hero->transform().position();
  if (p.y < -50.0f || std::abs(p.x) > 10.0f) return "leftWorld";
  // The hero's hits name the cause as they happen (a fall kind or "caught"),
  // the same words as the plain headless line.
  if (const hero_crash::Crash& crash = hero_crash::Last(); crash.pending && !crash.cause.empty()) return crash.cause;
  const auto* names = engine::EnumNames<TypeAniRun>::Get();
  const int clip = static_cast<int>(hero->mesAniRunNow);
  if (names && clip >= 0 && clip < static_cast<int>(names->size())) {
    const std::string& name = (*names)[static_cast<size_t>(clip)];
    if (name.rfind("die", 0) == 0) return name;
  }
  return "over";
}

bool OutOfWorld(const HeroController* hero) {
  if (!hero) return false;
  const engine::Vec3 p = hero->transform().position();
  return p.y < -50.0f || std::abs(p.x) > 10.0f;
}

// What a result page would sum up, read after each frame.
class RunWatch {
 public:
  explicit RunWatch(RunReport& r) : r_(r) {
    // The lists grow over a long game: room for their caps up front, so the
    // watch adds no allocation to the frames it measures.
    r_.scenes.reserve(128);
    r_.hitsAt.reserve(256);
    r_.ends.reserve(21 * 96);
    r_.bonusEnds.reserve(256);
  }

  // False once the run is over.
  bool After(int64_t frame, bool payWhenKeysAllow) {
    const StatusGame s = Modules::statusGame;
    HeroController* hero = Hero();
    if (s == StatusGame::play && !inRun_ && !stuck_) {
      // A new run: the first, or the next after one that ended. Its own
      // figures start from nothing; the totals go on.
      inRun_ = true;
      endSeen_ = false;
      ++r_.runs;
      r_.seconds = r_.distance = 0.0;
      r_.keys = r_.powerUps = r_.headOnHits = 0;
      r_.hitsAt.clear();
      r_.ended = false;
    }
    if (inRun_ && s == StatusGame::play) {
      played_ = true;
      r_.seconds += kFrame;
      r_.playSeconds += kFrame;
      r_.longestRun = std::max(r_.longestRun, r_.seconds);
      const double moved = TerrainController::MainRunSpeed() * kFrame;
      r_.distance += moved;
      r_.totalDistance += moved;
      overFrames_ = 0;
    }
    if (played_) {
      const bool flags[] = {Modules::useSkis,   Modules::usePower,  Modules::useMagnet, Modules::useRocket,
                            Modules::useJumper, Modules::useXPoint, Modules::useCable,  Modules::useBonus};
      for (size_t i = 0; i < std::size(flags); ++i) {
        if (flags[i] && !was_[i]) {
          ++r_.powerUps;
          ++r_.totalPowerUps;
        }
        was_[i] = flags[i];
      }
      if (Modules::totalKey > keys_) {
        r_.keys += Modules::totalKey - keys_;
        r_.totalKeys += Modules::totalKey - keys_;
      }
      const bool pushed = hero && hero->transform().position().z < -0.05f && s == StatusGame::play;
      if (pushed && !pushed_) {
        ++r_.totalHeadOnHits;
        if (++r_.headOnHits <= 5) {
          char at[48];
          std::snprintf(at, sizeof at, "%s%s/%d@%.1f", r_.hitsAt.empty() ? "" : " ", SegmentUnderHero().c_str(),
                        hero->numberLaneOld, r_.seconds);
          r_.hitsAt += at;
        }
      }
      pushed_ = pushed;
    }
    keys_ = Modules::totalKey;
    WatchScenes(hero);
    if (inRun_) {
      r_.score = Modules::scorePlayer;
      r_.coins = Modules::coinPlayer;
    }
    if (!played_) return true;
    if (!inRun_) return !stuck_;
    if (s == StatusGame::over) {
      if (overFrames_++ == 0) See(frame, hero);
      // Paid save-mes carry the run on; it ends when the offer is left to run out.
      if (!payWhenKeysAllow || overFrames_ > 60 * 6) {
        EndRun();
        return false;
      }
    } else if (s == StatusGame::play && OutOfWorld(hero)) {
      // Nothing ends a run that fell off the world: the game cannot go on.
      See(frame, hero);
      EndRun();
      stuck_ = true;
      return false;
    } else if (s != StatusGame::play) {
      // Home (or any page) without a game over seen: the run ended all the same.
      if (s == StatusGame::menu) {
        if (!endSeen_) See(frame, hero);
        EndRun();
        return false;
      }
    }
    return true;
  }
  void AtLimit(int64_t frame) {
    if (!inRun_ && r_.runs > 0) return;
    HeroController* hero = Hero();
    r_.cause = "time";
    r_.segment = SegmentUnderHero();
    r_.lane = hero ? hero->numberLaneOld : 0;
    r_.endFrame = frame;
  }
  // A run fell off the world: the game stops whatever else was asked.
  bool Stuck() const { return stuck_; }

 private:
  void See(int64_t frame, HeroController* hero) {
    endSeen_ = true;
    r_.cause = OutOfWorld(hero) ? "leftWorld" : CauseOfEnd(hero);
    r_.segment = SegmentUnderHero();
    r_.lane = hero ? hero->numberLaneOld : 0;
    r_.endFrame = frame;
  }
  void EndRun() {
    if (!inRun_) return;
    inRun_ = false;
    r_.ended = true;
    if (++endsListed_ > 20) return;
    char end[96];
    std::snprintf(end, sizeof end, "%s%s@%s/%d %.1f", r_.ends.empty() ? "" : "; ", r_.cause.c_str(), r_.segment.c_str(),
                  r_.lane, r_.seconds);
    r_.ends += end;
  }

  void WatchScenes(const HeroController* hero) {
    if (const TerrainController* terrain = TerrainController::mainTerrain.Get();
        terrain && terrain->indexScenesNow != scene_ && scenesListed_ < 40) {
      scene_ = terrain->indexScenesNow;
      ++scenesListed_;
      if (!r_.scenes.empty()) r_.scenes += ' ';
      r_.scenes += std::to_string(scene_);
    }
    const bool flying = Modules::statusGame == StatusGame::flyScene;
    if (flying && !flying_) ++r_.balloons;
    flying_ = flying;
    if (Modules::useBonus && !bonus_) ++r_.bonusRoads;
    bonus_ = Modules::useBonus;
    const bool ending = hero && hero->overBonusRoad;
    if (ending && !ending_) {
      // A fall with road under the hero went through a trap floor; without, off the road's end.
      const char* how = hero->mesAniRunNow == TypeAniRun::idleMenu  ? "box"
                        : hero->mesAniRunNow == TypeAniRun::dieBack ? "hit"
                        : SegmentUnderHero().empty()                ? "end"
                                                                    : "trap";
      if (hero->mesAniRunNow == TypeAniRun::idleMenu) ++r_.bonusBoxes;
      if (r_.bonusEnds.size() < 200) r_.bonusEnds += (r_.bonusEnds.empty() ? "" : " ") + std::string(how);
    }
    ending_ = ending;
  }

  RunReport& r_;
  int scene_ = -1, scenesListed_ = 0;
  bool flying_ = false, bonus_ = false, ending_ = false;
  bool played_ = false, pushed_ = false;
  bool inRun_ = false, endSeen_ = false, stuck_ = false;
  int endsListed_ = 0;
  bool was_[8] = {};
  int keys_ = 0;
  int overFrames_ = 0;
};

}  // namespace

void RequestStop() { gStop = 1; }
bool StopRequested() { return gStop != 0; }

RunEnd RunReport::End() const { return RunEnd{endFrame, std::round(score * 1000.0) / 1000.0, coins, cause}; }

std::string RunReport::Json() const {
  // Sized by a first pass: a long game's lists never cut the line.
  auto print = [&](char* buf, size_t size) {
    return std::snprintf(
        buf, size,
        "{\"runEnd\": %s, \"seconds\": %.3f, \"distance\": %.1f, \"score\": %.1f, \"coins\": %d, \"keys\": %d, "
        "\"powerUps\": %d, \"cause\": \"%s\", \"segment\": \"%s\", \"lane\": %d, \"frames\": %" PRId64
        ", \"endFrame\": %" PRId64
        ", \"headOnHits\": %d, \"hitsAt\": \"%s\", \"runs\": %d, "
        "\"longestRun\": %.1f, \"ends\": \"%s\", \"totalSeconds\": %.3f, \"totalDistance\": %.1f, "
        "\"totalKeys\": %d, \"totalPowerUps\": %d, \"totalHeadOnHits\": %d, \"scenes\": \"%s\", "
        "\"balloons\": %d, \"bonusRoads\": %d, \"bonusBoxes\": %d, \"bonusEnds\": \"%s\", \"scene\": \"%s\", "
        "\"statusGame\": %d, \"heroX\": %.2f}",
        ended ? "true" : "false", seconds, distance, score, coins, keys, powerUps, cause.c_str(), segment.c_str(), lane,
        frames, endFrame, headOnHits, hitsAt.c_str(), runs, longestRun, ends.c_str(), playSeconds, totalDistance,
        totalKeys, totalPowerUps, totalHeadOnHits, scenes.c_str(), balloons, bonusRoads, bonusBoxes, bonusEnds.c_str(),
        scene.c_str(), statusGame, heroX);
  };
  std::string out(static_cast<size_t>(std::max(print(nullptr, 0), 0)), '\0');
  print(out.data(), out.size() + 1);
  return out;
}

RunReport PlayHeadless(const RunOptions& o, Recording* record, const Recording* replay) {
  RunReport report;
  std::unique_ptr<TempFolder> temp;
  std::string dataDir = o.dataDir;
  const uint64_t seed = replay ? replay->seed : o.seed;
  const int width = replay ? replay->width : o.width, height = replay ? replay->height : o.height;
  const bool pay = replay ? replay->payWhenKeysAllow : o.payWhenKeysAllow;
  int64_t clockEpoch = replay ? replay->clockEpoch : engine::Clock::NowEpoch();
  if (replay && !replay->hasEnd) throw std::invalid_argument("the recording has no end to replay to");
  if (replay) {
    temp = std::make_unique<TempFolder>();
    RestoreSave(*replay, temp->path());
    dataDir = temp->path();
  }

  // The game that runs after this one in the process (--no-guide marks the
  // guide headlessly first) gets the network and the wall clock back as they were.
  struct KeepProcessState {
    bool offline = platform::Http::IsOffline();
    bool clockFixed = engine::Clock::IsFixed();
    int64_t clockAt = engine::Clock::NowEpoch();
    ~KeepProcessState() {
      platform::Http::SetOffline(offline);
      if (clockFixed)
        engine::Clock::SetFixedEpoch(clockAt);
      else
        engine::Clock::Release();
    }
  } keepProcessState;

  // The process-wide state a start would find.
  Modules::ResetToDefaults();
  // The addresses of the settings in force (an online run talks to them).
  Modules::SetServiceAddresses(GameSettings::Get("services.score"), GameSettings::Get("services.link"));
  SaveLoadData::khoaBiMat = SaveLoadData::kStartingKey;
  engine::Input::Reset();
  hero_crash::Clear();  // a crash of an earlier game in this process is not this one's
  engine::Screen::SetSize(width, height);
  engine::Random::Seed(seed);
  engine::Clock::SetFixedEpoch(clockEpoch);
  MessageSaveMe::payWhenKeysAllow = pay;
  engine::RegisterEngineTypes();

  {
    platform::PlayerData player(dataDir);
    if (record) {
      *record = Recording{};
      record->seed = seed;
      record->clockEpoch = clockEpoch;
      record->width = width;
      record->height = height;
      record->payWhenKeysAllow = pay;
      record->deviceId = player.Identity().UniqueIdentifier();
      record->store = player.Store().AllEntries();
    }
    engine::World world;
    engine::UiSystem ui(world);
    // A headless run plays the same whatever the network does, unless asked.
    platform::Http::SetOffline(!(o.online || o.race));
    GameApp game(world, GameApp::Options{o.contentDir, false, o.online || o.race});
    game.Start();
    engine::InputScript script;
    script.locate = [&ui](const std::string& name, engine::Vec2& at, std::string& why) {
      return ui.FindControl(name, at, why);
    };
    script.source = replay ? "recording" : o.inputsSource;
    // Only a recording reads back the autopilot's commands.
    script.KeepAddedEntries(record != nullptr);
    TouchFeed touches;
    if (replay)
      for (const Recording::Input& i : replay->inputs) {
        if (i.touch) {
          touches.Add(i.seconds, engine::Vec2(i.x, i.y));
        } else {
          engine::InputScript::Entry e{i.seconds, i.command};
          e.name = i.name;
          script.Add(std::move(e));
        }
      }
    for (const engine::InputScript::Entry& e : o.inputs) {
      script.Add(e);
      if (!record) continue;
      const int64_t frame = std::llround(e.seconds * 60.0);
      if (e.command == engine::InputScript::Command::Touch)
        // Kept as a point of the screen, as the autopilot's taps are.
        record->inputs.push_back({frame, e.seconds, engine::InputScript::Command::Tap, true,
                                  std::clamp(e.point.x / static_cast<float>(width), 0.0f, 1.0f),
                                  std::clamp(1.0f - e.point.y / static_cast<float>(height), 0.0f, 1.0f)});
      else
        record->inputs.push_back({frame, e.seconds, e.command, false, 0.0f, 0.0f, e.name});
    }
    std::unique_ptr<Autopilot> pilot;
    if (o.autopilot && !replay) pilot = std::make_unique<Autopilot>(world);
    if (pilot) pilot->race = o.race;
    if (pilot && o.makePilot) o.makePilot(*pilot);
    if (o.report) o.report(report);

    RunWatch watch(report);
    double clock = 0.0;
    bool mainSceneSeen = false;
    int64_t maxFrames = o.seconds >= 0.0 ? static_cast<int64_t>(std::llround(o.seconds * 60.0)) : -1;
    if (o.frames >= 0 && (maxFrames < 0 || o.frames < maxFrames)) maxFrames = o.frames;
    // A script's run goes on while the script has commands left (a page
    // after the run to press through).
    const bool scripted = !o.inputs.empty();
    // A replay runs to the recorded end and no further.
    const int64_t lastFrame = replay && replay->hasEnd ? replay->end.frame : -1;
    while ((maxFrames < 0 || report.frames < maxFrames) && !gStop) {
      engine::Input::BeginFrame();
      script.Feed(clock);
      touches.Feed(clock);
      clock += kFrame;
      world.Step(kFrame);
      game.AfterFrame();
      const int64_t frame = report.frames++;
      if (!mainSceneSeen && game.SceneName() == "MainGame") {
        mainSceneSeen = true;
        if (o.onMainScene) o.onMainScene();
      }
      const bool going = watch.After(frame, pay);
      if (o.afterFrame && !o.afterFrame(frame)) break;
      if (o.render) o.render(world, frame);
      if (watch.Stuck()) break;
      if (!going && o.stopAtRunEnd && !(scripted && !script.Finished())) break;
      if (lastFrame >= 0 && frame >= lastFrame) break;
      if (pilot) {
        const size_t before = script.Entries().size();
        pilot->Think(clock, script);
        if (record)
          for (size_t i = before; i < script.Entries().size(); ++i)
            record->inputs.push_back({std::llround(script.Entries()[i].seconds * 60.0), script.Entries()[i].seconds,
                                      script.Entries()[i].command});
        if (engine::Vec2 at; pilot->TakeTouch(at)) {
          touches.Add(clock, at);
          if (record)
            record->inputs.push_back({report.frames, clock, engine::InputScript::Command::Tap, true, at.x, at.y});
        }
      }
    }
    if (!report.ended) watch.AtLimit(report.frames - 1);
    report.scene = game.SceneName();
    report.statusGame = static_cast<int>(Modules::statusGame);
    if (HeroController* hero = Hero()) report.heroX = hero->transform().position().x;
    if (record) {
      record->hasEnd = true;
      record->end = report.End();
      // A script's commands past the end were never given.
      auto& in = record->inputs;
      std::stable_sort(in.begin(), in.end(), [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
      while (!in.empty() && in.back().frame > record->end.frame + 1) in.pop_back();
    }
  }
  engine::Clock::Release();
  engine::Input::Reset();
  return report;
}

std::string CompareEnd(const Recording& recorded, const RunReport& replayed) {
  if (!recorded.hasEnd) return "the recording has no end to compare with";
  const RunEnd a = recorded.end, b = replayed.End();
  char buf[256];
  if (a.frame != b.frame)
    std::snprintf(buf, sizeof buf, "end frame %" PRId64 ", recorded %" PRId64, b.frame, a.frame);
  else if (std::abs(a.score - b.score) > 0.0005)
    std::snprintf(buf, sizeof buf, "score %.3f, recorded %.3f", b.score, a.score);
  else if (a.coins != b.coins)
    std::snprintf(buf, sizeof buf, "coins %d, recorded %d", b.coins, a.coins);
  else if (a.cause != b.cause)
    std::snprintf(buf, sizeof buf, "cause %s, recorded %s", b.cause.c_str(), a.cause.c_str());
  else
    return {};
  return buf;
}
