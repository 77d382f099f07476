#pragma once
// The level lint: for every segment kind of the normal scenes and every
// lane, a fresh game puts that segment at the front of the row, the
// autopilot brings the hero into the lane before it arrives and then plays
// through it. A segment that ended the run, pushed the hero back or threw it
// off the road is listed with the lane and what happened.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct LintFailure {
  std::string code;
  int lane = 0;
  std::string what;
};

struct LintOptions {
  std::string contentDir;
  uint64_t seed = 1;
  // Only these codes (all when empty).
  std::vector<std::string> codes;
  // Told about each segment and lane as it is done.
  std::function<void(const std::string& code, int lane, const std::string& failure)> progress;
};

namespace engine {
class GameObject;
}

// The height a hero can reach: the top of a jump at its highest
// (HeroController::maxHeightJump, 100) plus its own height.
constexpr float kHeroReach = 102.5f;

// Where the sides of a segment (centred on its object, `length` long along
// z) would let the hero off the road: solid boxes beyond the edge lanes
// must cover each side from the ground up to kHeroReach over the whole
// length. Empty when they do.
std::string RoadSideGap(const engine::GameObject& segment, float length);

// The variants of a scene's code list that can never be drawn: a variant is
// taken from a free segment of the list outside the `front` positions the
// list needs next, and the `front` - 1 placed before are still shown. One
// line per slot and variant ("B07 at slot 8: its variant B17").
std::vector<std::string> VariantsNeverDrawn(const std::vector<std::string>& list,
                                            const std::map<std::string, std::vector<std::string>>& variants, int front);

// The segment codes of the normal scenes, each once, in scene order.
std::vector<std::string> LintableCodes(const std::string& contentDir);
std::vector<LintFailure> LintLevels(const LintOptions& options);
