#pragma once
// A careful player for headless runs. After each frame it looks at what the
// physics world holds ahead of the hero in each lane (solid boxes with their
// bounds, moving vehicles by how fast they close in, coins and items as
// triggers) and answers with at most one command: a swipe, a tap or a double
// tap. Commands go into an InputScript at the current time, so they reach the
// game as finger gestures through the same touch path as a player's.
//
// Between two looks at the physics world (every few frames) it moves what it
// saw along with the road, so most frames cost no query; a jump or a fall is
// followed frame by frame through the boxes of the lane before it is taken,
// so it comes down on a top rather than against a face.
#include <cstdint>
#include <random>
#include <vector>

#include "engine/app/InputScript.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace engine {
class Collider;
}
class HeroController;

class Autopilot {
 public:
  explicit Autopilot(engine::World& world);

  // How far ahead, in seconds, it plans its lane.
  static constexpr float kPlanAhead = 4.0f;

  // Rewarded videos: left alone, or asked for on the results page (double
  // coins) and then watched to the end or closed at once.
  enum class Videos { none, watch, skip };
  Videos videos = Videos::none;

  // An online race instead of a run: on the home screen it taps ONLINE once
  // (the quick match does the rest), plays the race's run and taps the
  // result box's OKAY; it never starts an ordinary run.
  bool race = false;
  bool RaceAsked() const { return raceAsked_; }

  // Looks at the game after a frame; `now` is the driver's clock of the next
  // frame. Adds at most one command to `script`.
  void Think(double now, engine::InputScript& script);

  // What it saw in one lane, in seconds until each thing reaches the hero.
  struct Lane {
    float wall = 1e9f;   // near edge of the first box it can neither jump nor roll under
    float jump = 1e9f;   // near edge of the first low box (jump over it)
    float ramp = 1e9f;   // near edge of the first ramp (jump onto it, late)
    float roll = 1e9f;   // near edge of the first high bar (roll under it)
    float coins = 1e9f;  // first coin or item
  };
  const Lane& Seen(int lane) const { return lanes_[lane + 1]; }

  // Makes it a less careful player: that share (0..1] of its moves in a run
  // are right, the rest come late or are the wrong move, drawn from a source
  // of its own seeded with `seed` (the game's source is left alone, so a
  // recording of the run replays as it was played).
  void SetSkill(double skill, uint64_t seed);
  double skill() const { return skill_; }

  // Commands given so far.
  int commands() const { return commands_; }

  // A tap at a point of the screen asked for in the last Think (a button
  // off the middle of a page), as a fraction of the screen with the origin
  // bottom-left; the driver feeds it into the touch input. False when none.
  bool TakeTouch(engine::Vec2& where);

  // A lane to keep to while nothing else calls for a move (the level lint
  // brings the hero into each lane before a segment); kAnyLane for none.
  static constexpr int kAnyLane = 2;
  int preferredLane = kAnyLane;

 private:
  using Command = engine::InputScript::Command;
  // One collider as last seen, moved on with the road since.
  struct Box {
    uint64_t id;
    engine::Vec3 lo, hi;
    float extra;  // how much faster than the road it closes in (vehicles)
    uint8_t kind;
  };
  enum Kind : uint8_t { kSolid = 0, kRamp = 1, kCollectible = 2 };
  // How a flight starts in FlightSafe.
  enum class Flight { AsNow, JumpNow, DropNow };

  // Reads the physics world every few frames; moves the boxes on in between.
  void Refresh(const HeroController& hero, float speed);
  void Look(const HeroController& hero, float speed);
  bool Give(double now, Command c, engine::InputScript& script);
  // Seconds until a box whose near edge is at z reaches the hero's front.
  float TimeTo(float z, float closing) const;
  bool LaneSafeFor(int lane, float seconds) const;
  // The lane to head for now: -1, 0 or 1 steps, from a search over lanes and
  // time slices ahead in which walls fill their lane while they pass the hero.
  int PlanStep(int laneNow, float changeSeconds, bool airborne);
  // Follows the hero frame by frame through the boxes under and ahead of it:
  // true when it comes down on a top (or steps onto one), false when it meets
  // a face or a ceiling first, or comes down with no time to act before the
  // next box. `landsIn`: seconds until it touches anything, when it does.
  bool FlightSafe(const HeroController& hero, float speed, Flight how, float* landsIn = nullptr) const;

  static constexpr int kSlices = 80;  // of 0.05 s
  enum Cell : uint8_t { kFree = 0, kWall = 1, kRoof = 2, kHurdle = 4 };
  uint8_t cells_[3][kSlices + 1];
  // The last plan and what it was made from: the same cells give the same step.
  uint8_t plannedCells_[3][kSlices + 1];
  int plannedLane_ = -9, plannedChange_ = -1, plannedStep_ = 0;
  bool plannedAirborne_ = false;
  int heldFrames_ = 0;  // frames the last plan was kept without searching
  // How far (in slices) the plan gets when the hero steps left, stays or
  // steps right now; -1 where that step cannot be made.
  int reachIf_[3] = {-1, kSlices, -1};

  engine::World& world_;
  Lane lanes_[3];
  float speed_ = 0.0f;
  double busyUntil_ = 0.0;
  double menuSince_ = -1.0;
  int commands_ = 0;
  std::vector<engine::Collider*> found_;
  std::vector<Box> boxes_, lastBoxes_;
  int framesToLook_ = 0;    // frames until the next physics query
  float sinceLook_ = 0.0f;  // seconds since the last one
  float heroHeight_ = 2.4f;
  float groundThickness_ = 1.0f;  // of the box the hero stands on
  double lastThink_ = -1.0;
  double skill_ = 1.0;
  std::mt19937_64 slips_;
  bool touchAsked_ = false;
  bool askedDouble_ = false;  // for the results page shown now
  bool raceAsked_ = false;
  engine::Vec2 touchAt_{0.5f, 0.5f};
};
