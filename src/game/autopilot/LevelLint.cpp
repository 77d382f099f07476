/*
 * Checks the level data twice over: first on paper, by reading segment lists and side boxes from
 * the content folder, then by play, with a headless game for a segment and lane. ReadScenes
 * gathers the tables that the list checks and the runs both use. For a run, LintLevels builds a
 * short row ending in the segment under test, hands it over through the Modules globals once the
 * main scene exists, and judges the outcome frame by frame in a callback. Failures collect in one
 * list and also go to the progress callback as they are found.
 */
#include "game/autopilot/LevelLint.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

#include "engine/EngineTypes.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/GameTypes.h"
#include "game/autopilot/Autopilot.h"
#include "game/autopilot/HeadlessRun.h"
#include "game/base/Modules.h"
#include "game/hero/HeroController.h"
#include "game/world/CreatePoolTerrains.h"
#include "game/world/ItemInformation.h"
#include "game/world/TerrainController.h"
#include "game/world/TerrainInformation.h"
#include "game/world/WorldTypes.h"

namespace fs = std::filesystem;

namespace {

// The level data copied out of a loaded world, so it outlives that world. The entries of normal
// are indices into codes and may fall outside it, so users check the range first. An empty sideGap
// string means both sides are closed.
struct Scenes {
  std::vector<std::vector<std::string>> codes;  // per scene
  std::vector<int> normal;
  std::map<std::string, float> length;
  std::map<std::string, std::string> sideGap;  // code -> where its sides are open
  std::map<std::string, std::vector<std::string>> variants;
  int front = 4;  // segments shown ahead, the stream's window
};

// Loads the terrain data into a world of its own and looks through templates as well as objects.
// The scene lists come from the first pool that has any; the window and the normal scenes come
// from the last TerrainController met.
Scenes ReadScenes(const std::string& contentDir) {
  Scenes s;
  engine::RegisterEngineTypes();
  RegisterGameTypes();
  engine::World world;
  const content::LoadResult loaded = LoadTerrainData(world, contentDir);
  auto read = [&](engine::GameObject* o) {
    if (auto* pool = o->GetComponent<CreatePoolTerrains>(); pool && s.codes.empty()) {
      for (const auto& scene : pool->listSceneTerrain) s.codes.push_back(scene.listTerrain);
      for (const auto& seg : pool->listTypeTerrain)
        if (seg)
          if (auto* info = seg->GetComponent<TerrainInformation>()) {
            s.length[info->codeTerrain] = info->lengthTerrain;
            s.sideGap[info->codeTerrain] = RoadSideGap(*seg, info->lengthTerrain);
            // Variants are noted only where percentRan is above zero, so a segment that lists
            // variants with a zero percentage is not checked for them.
            if (info->percentRan > 0) s.variants[info->codeTerrain] = info->listTerrainRan;
          }
    }
    if (auto* stream = o->GetComponent<TerrainController>()) {
      s.normal = stream->listIndexScenesNormal;
      s.front = stream->maxShowTerrainFront;
    }
  };
  for (engine::GameObject* t : loaded.templates) read(t);
  for (engine::GameObject* o : loaded.objects) read(o);
  return s;
}

// A data folder of the lint's own: a fresh player every time.
class LintFolder {
 public:
  LintFolder() {
    // mkdtemp replaces the X characters inside this buffer, so the string must be writable and is
    // the real path only after the call succeeds.
    std::string pattern = (fs::temp_directory_path() / "zembrick-lint-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder for the lint's save");
    path = pattern;
  }
  ~LintFolder() {
    std::error_code ec;
    // The error_code form reports a failed removal without throwing, which a destructor must not
    // do.
    fs::remove_all(path, ec);
  }
  std::string path;
};

// Null while there is no main character or it has no HeroController, so callers test the result.
HeroController* Hero() {
  engine::GameObject* o = Modules::mainCharacter.Get();
  return o ? o->GetComponent<HeroController>() : nullptr;
}

}  // namespace

// Turns each solid box into its bounds in the segment's own space, keeps those tall enough and
// wholly beyond an edge, then sweeps each side from the near end to the far end. At most one gap
// per side is reported, the first.
std::string RoadSideGap(const engine::GameObject& segment, float length) {
  // Beyond the edge lanes (x = +-5) by more than the hero's half width.
  constexpr float kRoadEdge = 5.6f, kGround = 0.5f, kSlack = 0.05f;
  std::vector<std::pair<float, float>> spans[2];  // left, right: z ranges of full-height boxes
  const engine::Mat4 toSegment = segment.transform().worldToLocalMatrix();
  std::vector<engine::BoxCollider*> boxes;
  segment.GetComponentsInChildren<engine::BoxCollider>(boxes, true);
  for (const engine::BoxCollider* box : boxes) {
    if (box->isTrigger || !box->enabled()) continue;
    engine::Vec3 lo(1e9f), hi(-1e9f);
    const engine::Mat4 m = toSegment * box->transform().localToWorldMatrix();
    // All eight corners are transformed because a rotated box can have its extremes at any of
    // them.
    for (int corner = 0; corner < 8; ++corner) {
      const engine::Vec3 sign((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f, (corner & 4) ? 0.5f : -0.5f);
      const engine::Vec3 p = engine::Vec3(m * engine::Vec4(box->center + box->size * sign, 1.0f));
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    // A box counts only if it starts near the ground and reaches the hero's highest point; one
    // starting at 0.6 or ending at 100 is ignored.
    if (lo.y > kGround || hi.y < kHeroReach) continue;
    if (hi.x <= -kRoadEdge) spans[0].push_back({lo.z, hi.z});
    if (lo.x >= kRoadEdge) spans[1].push_back({lo.z, hi.z});
  }
  std::string gaps;
  for (int side = 0; side < 2; ++side) {
    auto& list = spans[side];
    std::sort(list.begin(), list.end());
    float reached = -0.5f * length;
    for (const auto& [from, to] : list) {
      // The spans are sorted by start, so once one begins past the covered part no later one can
      // fill the hole. With length 40 and spans -20 to 0 and 5 to 20, the sweep stops at 0 and the
      // message says z 20.0, measured from the near end.
      if (from > reached + kSlack) break;
      reached = std::max(reached, to);
    }
    if (reached < 0.5f * length - kSlack) {
      char at[96];
      std::snprintf(at, sizeof at, "%sthe %s side is open to the hero from z %.1f", gaps.empty() ? "" : "; ",
                    side == 0 ? "left" : "right", reached + 0.5f * length);
      gaps += at;
    }
  }
  return gaps;
}

// Tests every other place in the list, taken as a ring, as a source for each variant of each slot.
// With 10 entries, front 4 and slot 8, places 8, 9, 0 and 1 are reserved and 5, 6 and 7 are still
// shown, so only 2, 3 and 4 can supply it. With 7 entries or fewer nothing is left over.
std::vector<std::string> VariantsNeverDrawn(const std::vector<std::string>& list,
                                            const std::map<std::string, std::vector<std::string>>& variants,
                                            int front) {
  std::vector<std::string> out;
  const int n = static_cast<int>(list.size());
  for (int slot = 0; slot < n; ++slot) {
    auto it = variants.find(list[static_cast<size_t>(slot)]);
    if (it == variants.end()) continue;
    for (const std::string& v : it->second) {
      bool drawable = false;
      for (int p = 0; p < n && !drawable; ++p) {
        // Adding n before the second remainder keeps the distance positive when p lies before
        // slot: p 1 and slot 8 of 10 give 3, not -7.
        const int ahead = ((p - slot) % n + n) % n;  // 0: the slot itself
        const bool reserved = ahead < front;
        const bool shown = ahead >= n - (front - 1);
        drawable = !reserved && !shown && list[static_cast<size_t>(p)] == v;
      }
      if (!drawable)
        out.push_back(list[static_cast<size_t>(slot)] + " at slot " + std::to_string(slot) + ": its variant " + v);
    }
  }
  return out;
}

// Scene indices outside the list are skipped, and a code seen again keeps its first place.
std::vector<std::string> LintableCodes(const std::string& contentDir) {
  const Scenes s = ReadScenes(contentDir);
  std::vector<std::string> out;
  for (int scene : s.normal) {
    if (scene < 0 || scene >= static_cast<int>(s.codes.size())) continue;
    for (const std::string& c : s.codes[static_cast<size_t>(scene)])
      if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  }
  return out;
}

std::vector<LintFailure> LintLevels(const LintOptions& options) {
  const Scenes scenes = ReadScenes(options.contentDir);
  const std::vector<std::string> codes = options.codes.empty() ? LintableCodes(options.contentDir) : options.codes;
  std::vector<LintFailure> failures;
  for (int scene : scenes.normal) {
    if (scene < 0 || scene >= static_cast<int>(scenes.codes.size())) continue;
    for (const std::string& never :
         VariantsNeverDrawn(scenes.codes[static_cast<size_t>(scene)], scenes.variants, scenes.front)) {
      const std::string what = "in scene " + std::to_string(scene) + ", " + never + " can never be drawn";
      // The message starts with the slot's code followed by a space, so the text up to that space
      // is the code. These failures belong to no lane and carry 0; they cover all normal scenes
      // even when options.codes names only a few segments.
      failures.push_back({never.substr(0, never.find(' ')), 0, what});
      if (options.progress) options.progress(failures.back().code, 0, what);
    }
  }
  // The segment begins this far ahead at the start: past the stretch where
  // barriers wait for the run to begin, and far enough for the hero to be
  // in its lane before the autopilot sees the segment.
  const float kStartGap = Modules::rangeTakeOff + 21.0f;

  for (const std::string& code : codes) {
    // Where the code stands first in a normal scene.
    int scene = -1, position = -1;
    for (int s : scenes.normal) {
      if (s < 0 || s >= static_cast<int>(scenes.codes.size())) continue;
      const auto& list = scenes.codes[static_cast<size_t>(s)];
      auto it = std::find(list.begin(), list.end(), code);
      if (it != list.end()) {
        scene = s;
        position = static_cast<int>(it - list.begin());
        break;
      }
    }
    for (int lane = -1; lane <= 1; ++lane) {
      auto fail = [&](const std::string& what) {
        failures.push_back({code, lane, what});
        if (options.progress) options.progress(code, lane, what);
      };
      if (scene < 0) {
        fail("not in any normal scene's code list");
        continue;
      }
      // The sides are the same whichever lane is played, so a gap is reported once, with lane 0.
      // The run still follows and may add a second failure.
      if (lane == 0 && scenes.sideGap.count(code) && !scenes.sideGap.at(code).empty())
        fail(scenes.sideGap.at(code) + " (up to " + std::to_string(static_cast<int>(kHeroReach)) + " high)");
      // Segments before it, enough to carry the hero at the start while
      // the segment itself begins just past the start's quiet stretch.
      const auto& list = scenes.codes[static_cast<size_t>(scene)];
      const int n = static_cast<int>(list.size());
      std::vector<std::string> row;
      float total = 0.0f;
      int first = position;
      // Steps backwards round the scene's list, inserting at the front so the row keeps its
      // playing order. From position 1 of 5 it takes 0, 4, 3. The cap of n segments ends the loop
      // even when lengths are missing and total stays at zero.
      while (total < kStartGap && static_cast<int>(row.size()) < n) {
        first = (first - 1 + n) % n;
        row.insert(row.begin(), list[static_cast<size_t>(first)]);
        total += scenes.length.count(row.front()) ? scenes.length.at(row.front()) : 0.0f;
      }
      const size_t testIndex = row.size();
      row.push_back(code);
      std::string codeList;
      for (const std::string& c : row) codeList += (codeList.empty() ? "" : ";") + c;
      const float firstLength = scenes.length.count(row.front()) ? scenes.length.at(row.front()) : 0.0f;

      LintFolder folder;
      RunOptions o;
      o.contentDir = options.contentDir;
      o.dataDir = folder.path;
      o.seed = options.seed;
      o.seconds = 90.0;
      o.autopilot = true;
      o.onMainScene = [&] {
        Modules::gameGuide = "NO";
        Modules::indexTypeTerrain = scene;
        Modules::indexRunTerrain = first;
        // The centre of the first segment, placed so that the row before the test ends at
        // kStartGap. If the gap were 100 and three segments of 40 led up to it, this gives 100 -
        // 120 + 20 = 0.
        Modules::pointRunTerrain = kStartGap - total + 0.5f * firstLength;
        Modules::pointHeroTerrain = 0.0f;
        Modules::listCodeTerrain = codeList;
      };
      // State kept between frames. The callbacks hold these locals by reference, which works
      // because PlayHeadless is called and returns within this same pass of the loop.
      engine::Ref<engine::GameObject> segment;
      bool arrived = false, passed = false;
      std::string problem;
      int hitsBefore = -1;
      Autopilot* pilot = nullptr;
      o.makePilot = [&](Autopilot& p) {
        pilot = &p;
        p.preferredLane = lane;
      };
      RunReport* live = nullptr;
      o.report = [&](RunReport& r) { live = &r; };
      // Returning false stops the game. Each frame goes through the same order: find the segment,
      // clear the way to it, note its arrival, then look for a push back or a clean pass.
      o.afterFrame = [&](int64_t) {
        TerrainController* terrain = TerrainController::mainTerrain.Get();
        if (!terrain) return true;
        if (!segment) {
          if (terrain->listShowTerrain.size() <= testIndex) return true;
          engine::GameObject* seg = terrain->listShowTerrain[testIndex].Get();
          auto* info = seg ? seg->GetComponent<TerrainInformation>() : nullptr;
          if (!info || info->codeTerrain != code) {
            problem = "the row did not place it (got " + (info ? info->codeTerrain : std::string("nothing")) + ")";
            return false;
          }
          // Held from here on, so later frames follow this object and not whatever stands at
          // testIndex.
          segment = seg;
        }
        if (!arrived) {
          // Only the segment under test has obstacles: the ones before it are cleared as they are placed.
          for (size_t i = 0; i < testIndex && i < terrain->listShowTerrain.size(); ++i) {
            engine::GameObject* before = terrain->listShowTerrain[i].Get();
            auto* info = before ? before->GetComponent<TerrainInformation>() : nullptr;
            engine::GameObject* displays = info ? info->containDisplays.Get() : nullptr;
            if (!displays) continue;
            for (engine::Transform* d : displays->transform().children())
              if (d->gameObject()->activeSelf()) d->gameObject()->SetActive(false);
          }
        }
        engine::GameObject* seg = segment.Get();
        // The lint walks the road: a balloon or a bonus-road gate would take
        // the hero out of it into another scene (the soak plays those).
        if (seg && !arrived) {
          thread_local std::vector<ItemInformation*> items;
          items.clear();
          seg->GetComponentsInChildren(items);
          for (ItemInformation* item : items)
            if (item->typeItem == TypeItems::balloon || item->typeItem == TypeItems::roadBonus)
              item->gameObject()->SetActive(false);
        }
        if (!seg || !seg->activeInHierarchy()) {
          if (!passed) problem = "it left the row before the hero passed it";
          return false;
        }
        const float half = 0.5f * seg->GetComponent<TerrainInformation>()->lengthTerrain;
        const float z = seg->transform().position().z;
        // Free to choose its way once the segment is two seconds away, as a player sees it coming.
        const float range = 2.0f * terrain->numEditSpeed * Modules::speedGame;
        // The near edge is z - half. With a length of 40 and a speed of 30 units a second, range
        // is 60 and the segment arrives when its centre is at 80.
        if (!arrived && z - half <= range) {
          arrived = true;
          HeroController* hero = Hero();
          if (hero && hero->numberLaneOld != lane) {
            problem = "the hero was not in the lane when it arrived";
            return false;
          }
          if (pilot) pilot->preferredLane = Autopilot::kAnyLane;
          // Only hits after this count, so a push back on the way here is not blamed on the
          // segment.
          if (live) hitsBefore = live->headOnHits;
        }
        if (arrived && live && live->headOnHits > hitsBefore) {
          // The depth into the segment: with its centre at 5 and half its length 20, the hero is
          // 15 units in.
          problem = "pushed back head-on at z " + std::to_string(-z + half).substr(0, 5) + " into it";
          return false;
        }
        // The far edge must be a full unit behind the hero before the segment counts as passed.
        if (z + half < -1.0f) {
          passed = true;
          return false;
        }
        return true;
      };
      const RunReport r = PlayHeadless(o);
      // A problem noted by the callback comes first, as it is the most exact. An ended run is
      // tested before passed, so it fails even if the segment was already behind. What remains
      // without a pass ran out of its 90 seconds or stopped early.
      if (!problem.empty()) {
        fail(problem);
      } else if (r.ended) {
        fail("the run ended (" + r.cause + ") in " + (r.segment.empty() ? "?" : r.segment));
      } else if (!passed) {
        fail("not through in time");
      } else if (options.progress) {
        // An empty text tells the listener that this lane went through.
        options.progress(code, lane, {});
      }
    }
  }
  return failures;
}
