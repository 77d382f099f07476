#include "game/autopilot/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"

#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/hero/HeroController.h"
#include "game/screens/PageAchievement.h"
#include "game/screens/PageMainGame.h"
#include "game/services/HouseAdView.h"
#include "game/world/BonusRoadDown.h"
#include "game/world/TerrainController.h"

using engine::Vec3;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kLaneWidth = 5.0f;
// Half the hero's width plus room for a box that only grazes the lane.
constexpr float kLaneHalf = 0.8f;
// The hero's box reaches 0.4 in front of and behind its centre, 0.5 to each side.
constexpr float kHeroFront = 0.4f;
constexpr float kHeroSide = 0.5f;
// Heights above the ground the hero stands on: what it steps over, clears
// in a jump, and what passes above it while rolling or standing.
constexpr float kGroundSlack = 0.35f;
constexpr float kJumpClear = 1.5f;
constexpr float kRolledTop = 1.35f;
constexpr float kStandingTop = 2.6f;
// A step no higher than this is stepped onto rather than run into.
constexpr float kStepUp = 0.75f;
// Height a trap floor is seen as: taller than any jump, so its lane is left.
constexpr float kTrapWall = 6.0f;
// How far ahead it looks.
constexpr float kHorizon = 90.0f;
// Physics queries are made every this many frames; in between the boxes
// move with the road (and vehicles at the speed they were seen to drive).
constexpr int kLookEvery = 6;
// Gesture spacing: a press within 0.25 s of the last one at the same spot
// would count as a double tap and call a hoverboard.
constexpr double kGestureGap = 0.3;
// A jump or roll is started this long before the box reaches the hero.
constexpr float kActLead = 0.26f;
// A ramp is jumped at the last moment, so the jump carries the hero past
// its top step onto the roof.
constexpr float kRampLead = 0.12f;
// A fast drop is not started closer than this to touching down.
constexpr float kDropLatest = 0.15f;
// Past this a hurdle cannot wait for a better moment any more.
constexpr float kLastMoment = 0.1f;
constexpr float kCoinAhead = 1.6f;
constexpr float kNever = 1e9f;
// A plan to stay is kept this many frames while the own lane is calm for
// this many slices ahead.
constexpr int kHoldPlan = 3;
constexpr int kCalmSlices = 30;
// A page other than the run waits this long before it is tapped through.
constexpr double kPageSettle = 0.5;
// A race's result is read longer: it says who won, and is the moment a
// picture of the race wants.
constexpr double kRaceResultRead = 3.0;

// The first shown, interactable button in a page, depth first.
const engine::GameObject* ButtonIn(const engine::GameObject* o) {
  if (!o || !o->activeInHierarchy()) return nullptr;
  if (const auto* b = o->GetComponent<engine::Button>(); b && b->interactable) return o;
  for (const engine::Transform* child : o->transform().children())
    if (const engine::GameObject* found = ButtonIn(child->gameObject())) return found;
  return nullptr;
}

// Where a player taps to press it: the middle of its rectangle on the screen,
// as a fraction of the screen. False when it is not laid out.
bool TapPointOf(const engine::GameObject* button, engine::Vec2& where) {
  auto* canvas = button ? const_cast<engine::GameObject*>(button)->GetComponentInParent<engine::Canvas>() : nullptr;
  const int w = engine::Screen::width(), h = engine::Screen::height();
  if (!canvas || w <= 0 || h <= 0) return false;
  // The layout is kept only from the last touch; a page shown since has none.
  canvas->Rebuild();
  const engine::UiRect r = canvas->ScreenRectOf(button);
  if (r.size.x <= 0.0f || r.size.y <= 0.0f) return false;
  where = r.center() / engine::Vec2(static_cast<float>(w), static_cast<float>(h));
  return where.x >= 0.0f && where.x <= 1.0f && where.y >= 0.0f && where.y <= 1.0f;
}

bool TaggedRamp(const engine::GameObject* o) {
  for (; o; o = o->transform().parent() ? o->transform().parent()->gameObject() : nullptr)
    if (o->tag == "Ramp") return true;
  return false;
}

bool Collectible(const engine::GameObject* o) { return o->tag == "Coin" || o->tag == "Item"; }

float LaneX(int l) { return static_cast<float>(l - 1) * kLaneWidth; }

constexpr float kPhysicsStep = 0.02f;

// Whether a hero box of `height` that already touches a top of `thickness`
// and is pushed down at `speed` sinks past the middle of both within one
// physics step, and so is pushed out below it (a roll on a thin road at
// speed). A box that comes from above is always pushed back up.
bool SinksThrough(float speed, float thickness, float height) {
  constexpr float kSafety = 0.03f;
  return speed * kPhysicsStep > 0.5f * (thickness + height) - kSafety;
}

}  // namespace

Autopilot::Autopilot(engine::World& world) : world_(world) {
  found_.reserve(1024);
  boxes_.reserve(512);
  lastBoxes_.reserve(512);
  std::memset(cells_, 0, sizeof cells_);
  std::memset(plannedCells_, 0, sizeof plannedCells_);
}

float Autopilot::TimeTo(float z, float closing) const {
  if (closing <= 0.01f) return kNever;
  return std::max(0.0f, (z - kHeroFront) / closing);
}

void Autopilot::Refresh(const HeroController& hero, float speed) {
  if (framesToLook_ > 0 && lastThink_ >= 0.0) {
    --framesToLook_;
    sinceLook_ += kFrame;
    for (Box& b : boxes_) {
      const float d = (speed + b.extra) * kFrame;
      b.lo.z -= d;
      b.hi.z -= d;
    }
    return;
  }
  engine::PhysicsWorld* physics = engine::PhysicsWorld::Of(world_);
  if (!physics) return;
  const float since = lastThink_ >= 0.0 ? sinceLook_ + kFrame : 0.0f;
  framesToLook_ = kLookEvery - 1;
  sinceLook_ = 0.0f;
  std::swap(boxes_, lastBoxes_);
  boxes_.clear();
  if (since <= 0.0f) lastBoxes_.clear();
  const Vec3 p = hero.transform().position();
  const engine::Rigidbody* own = hero.Body();
  physics->OverlapSphere(Vec3(0.0f, p.y + 1.0f, kHorizon * 0.5f), kHorizon * 0.5f + 6.0f, found_);
  constexpr float kRoadHalf = kLaneWidth + kLaneHalf;
  for (engine::Collider* c : found_) {
    if (own && c->attachedRigidbody() == own) {
      if (!c->isTrigger && !hero.isDown) heroHeight_ = c->bounds().size().y;
      continue;
    }
    if (boxes_.size() == boxes_.capacity()) break;
    // The query has just brought the physics world's shapes up to date, so
    // bounds() reads them rather than working each one out again.
    const engine::Bounds bounds = c->bounds();
    const Vec3 lo = bounds.min();
    Vec3 hi = bounds.max();
    if (hi.x < -kRoadHalf || lo.x > kRoadHalf || hi.z < -kHeroFront - 3.0f || lo.z > kHorizon + 5.0f) continue;
    const engine::GameObject* o = c->gameObject();
    uint8_t kind = kSolid;
    if (c->isTrigger) {
      if (!Collectible(o)) continue;
      kind = kCollectible;
    } else if (TaggedRamp(o)) {
      kind = kRamp;
    } else if (o->GetComponent<BonusRoadDown>()) {
      // A floor that drops away once stepped on: kept out of, as a wall.
      hi.y = lo.y + kTrapWall;
    }
    boxes_.push_back({o->InstanceId(), lo, hi, 0.0f, kind});
  }
  // Vehicles that drive at the hero: how far each box is ahead of where the
  // road alone would have brought it since the last look. The query lists
  // colliders in creation order, so both lists are sorted by id.
  auto byId = [](const Box& a, const Box& b) { return a.id < b.id; };
  if (!std::is_sorted(boxes_.begin(), boxes_.end(), byId)) std::sort(boxes_.begin(), boxes_.end(), byId);
  if (since > 0.0f && !lastBoxes_.empty()) {
    auto last = lastBoxes_.begin();
    for (Box& b : boxes_) {
      if (b.kind == kCollectible) continue;
      last = std::lower_bound(last, lastBoxes_.end(), b, byId);
      if (last == lastBoxes_.end()) break;
      if (last->id != b.id) continue;
      // Where the last look, moved on to this frame, expected it.
      const float expected = last->lo.z - (speed + last->extra) * kFrame;
      const float extra = last->extra + (expected - b.lo.z) / since;
      b.extra = extra > 0.5f ? extra : 0.0f;
    }
  }
}

void Autopilot::Look(const HeroController& hero, float speed) {
  for (Lane& l : lanes_) l = Lane{};
  const Vec3 p = hero.transform().position();
  const int ownLane = hero.mesStartMove ? hero.numberLaneNew : hero.numberLaneOld;
  // The ground under the hero, in the air too: a roof it will land on counts,
  // a short box it is jumping over (a fence, a cone) does not.
  float ground = 0.0f;
  const Box* support = nullptr;
  for (const Box& b : boxes_) {
    if (b.kind == kCollectible) continue;
    // Anywhere under the hero's feet; the next ramp step counts as soon as
    // they reach it, as the hero steps up onto it by itself.
    const float reach = b.kind == kRamp ? kStepUp : 0.5f;
    if (p.x < b.lo.x || p.x > b.hi.x || b.lo.z > kHeroFront || b.hi.z < -kHeroFront || b.hi.y > p.y + reach) continue;
    if (!support || b.hi.y > ground) {
      ground = b.hi.y;
      support = &b;
    }
  }
  const bool standing = hero.doneJumpHero && !hero.checkFalling;
  // Up on a ramp the road ahead is its top: the steps still to climb and the
  // roof they lead to are no hurdles.
  const bool onRampStep = support && support->kind == kRamp;
  float laneGround = ground;
  if (onRampStep)
    for (const Box& b : boxes_)
      if (b.kind == kRamp && b.hi.x >= p.x && b.lo.x <= p.x && b.lo.z < support->hi.z + 12.0f && b.hi.z > 0.0f)
        laneGround = std::max(laneGround, b.hi.y);
  const float supportEnd = standing && ground > 1.0f && support && !onRampStep ? support->hi.z : kNever;
  groundThickness_ = support ? support->hi.y - support->lo.y : 1.0f;

  struct Span {
    float from, to, closing;
  };
  constexpr int kMaxWalls = 24;
  Span walls[3][kMaxWalls];
  int wallCount[3] = {0, 0, 0};
  float secondJump[3] = {kNever, kNever, kNever};  // a second low box soon after the first
  float rampEnd[3] = {-kNever, -kNever, -kNever};

  for (const Box& b : boxes_) {
    const Vec3& lo = b.lo;
    const Vec3& hi = b.hi;
    if (hi.z < -kHeroFront - 0.2f || lo.z > kHorizon) continue;
    const float closing = speed + b.extra;
    for (int l = 0; l < 3; ++l) {
      const float x = LaneX(l);
      if (hi.x < x - kLaneHalf || lo.x > x + kLaneHalf) continue;
      Lane& lane = lanes_[l];
      if (b.kind == kCollectible) {
        if (hi.z > 0.0f) lane.coins = std::min(lane.coins, TimeTo(lo.z, speed));
        continue;
      }
      const float g = l - 1 == ownLane ? laneGround : ground;
      if (l - 1 == ownLane && lo.z > supportEnd + 0.3f && lo.z < supportEnd + 8.0f && hi.y > ground - 1.5f)
        lane.jump = std::min(lane.jump, TimeTo(supportEnd + kHeroFront, speed));
      if (b.kind == kRamp) {
        // Jumped onto: the climb is too steep to run at this speed. Its far
        // end counts even below the hero, which then is up on it.
        rampEnd[l] = std::max(rampEnd[l], hi.z);
        if (hi.y > g + kGroundSlack && lo.z > -kHeroFront) lane.ramp = std::min(lane.ramp, TimeTo(lo.z, closing));
        continue;
      }
      if (hi.y <= g + kGroundSlack || lo.y >= g + kStandingTop) continue;
      if (hi.z < 0.0f && lo.y > g + kJumpClear) continue;  // passing overhead
      if (lo.y >= g + kRolledTop) {
        if (hi.z > -kHeroFront) lane.roll = std::min(lane.roll, TimeTo(lo.z, closing));
      } else if (hi.y <= g + kJumpClear) {
        if (lo.z > -kHeroFront) {
          const float t = TimeTo(lo.z, closing);
          // Boxes of one obstacle lie within a few tenths of each other.
          if (t < lane.jump - 0.2f) {
            secondJump[l] = lane.jump;
            lane.jump = t;
          } else if (t > lane.jump + 0.2f) {
            secondJump[l] = std::min(secondJump[l], t);
          }
        }
      } else if (wallCount[l] < kMaxWalls) {
        walls[l][wallCount[l]++] = {lo.z, hi.z, closing};
      }
    }
  }

  // Time slices ahead: which lanes a wall fills at each moment, which are a
  // roof to stay on once up, and where a jump or roll is due.
  constexpr float kSlice = Autopilot::kPlanAhead / kSlices;
  auto mark = [&](int l, float t0, float t1, uint8_t what) {
    const int a = std::max(0, static_cast<int>(std::floor(t0 / kSlice)));
    const int b = std::min(kSlices, static_cast<int>(std::ceil(t1 / kSlice)));
    for (int k = a; k <= b; ++k) cells_[l][k] |= what;
  };
  std::memset(cells_, kFree, sizeof cells_);
  const float up = p.y - ground;  // already above what it stands on
  for (int l = 0; l < 3; ++l) {
    // A vehicle a ramp leads onto is a roof to run on, and so is each one
    // that starts close behind that roof, while the ramp is still ahead or
    // the hero is already up there.
    Span* w = walls[l];
    std::sort(w, w + wallCount[l], [](const Span& a, const Span& b) { return a.from < b.from; });
    const bool onRamp = l - 1 == hero.numberLaneOld && (p.y > 0.8f || up > 0.8f);
    const bool rampAhead = rampEnd[l] > -kNever && (lanes_[l].ramp < kNever || onRamp);
    float roofEnd = rampAhead ? rampEnd[l] : -kNever;
    bool first = true;
    for (int i = 0; i < wallCount[l]; ++i) {
      const float t0 = (w[i].from - kHeroFront) / w[i].closing, t1 = (w[i].to + kHeroFront) / w[i].closing;
      if (roofEnd > -kNever && w[i].from <= roofEnd + 3.0f && w[i].to > roofEnd) {
        roofEnd = w[i].to;
        mark(l, t0, t1, kRoof);
        continue;
      }
      mark(l, t0 - 0.05f, t1 + 0.05f, kWall);
      if (first) lanes_[l].wall = std::max(0.0f, t0);
      first = false;
    }
    for (float t : {lanes_[l].jump, lanes_[l].roll, lanes_[l].ramp})
      if (t < Autopilot::kPlanAhead) mark(l, t - 0.3f, t + 0.1f, kHurdle);
    // A second jump right after the first lands too late to take off again:
    // plan it as a wall, so another lane is taken where there is one.
    const float airtime = Modules::usePower ? 1.5f : 1.2f;
    if (standing && secondJump[l] < Autopilot::kPlanAhead && secondJump[l] - lanes_[l].jump < airtime)
      mark(l, secondJump[l] - 0.05f, secondJump[l] + 0.1f, kWall);
    // The same for a low box ahead that a falling hero reaches too low to
    // clear (it drops at about 14 units a second), unless following the
    // fall through the boxes shows it comes down in time to jump it.
    const bool falling = (!hero.doneJumpHero || hero.checkFalling) && !hero.mesStartJump;
    if (falling && l - 1 == ownLane && lanes_[l].jump < 0.9f && p.y - 14.0f * lanes_[l].jump < ground + 1.3f &&
        !FlightSafe(hero, speed, Flight::AsNow))
      mark(l, lanes_[l].jump - 0.05f, lanes_[l].jump + 0.1f, kWall);
  }
  speed_ = speed;
}

bool Autopilot::FlightSafe(const HeroController& hero, float speed, Flight how, float* landsIn) const {
  if (landsIn) *landsIn = kNever;
  if (Modules::useRocket || Modules::useJumper || Modules::useCable) return true;
  const Vec3 p = hero.transform().position();
  const float x = hero.mesStartMove ? static_cast<float>(hero.numberLaneNew) * hero.moveLeftRight : p.x;
  const float drop = Modules::speedGame * hero.numSpeedAct;  // the downward push scales with these
  engine::PhysicsWorld* physics = engine::PhysicsWorld::Of(world_);
  const float gravity = physics ? physics->gravity.y : -9.81f;
  float height = heroHeight_;

  // The flight as the hero code runs it: a rise towards the top at a speed
  // that slows each frame, a short hold, then a fall with gravity.
  enum Phase { kRise, kHold, kFall } phase = kFall;
  float y = p.y, top = p.y, rise = 0.0f, slow = 1.0f, hold = 0.0f, v = 0.0f;
  if (how == Flight::JumpNow) {
    bool power = Modules::usePower;
    if (power)  // a power jump needs room overhead
      for (const Box& b : boxes_)
        if (b.kind != kCollectible && b.lo.y > p.y && b.lo.z <= 0.0f && b.hi.z >= 0.0f && b.lo.x <= x && b.hi.x >= x &&
            b.lo.y <= p.y + hero.jumpPowerHeight + 3.6f)
          power = false;
    phase = kRise;
    rise = hero.numSpeedAct * (power ? hero.speedJumpPower : hero.speedJumpNormal);
    top = p.y + (power ? hero.jumpPowerHeight : hero.jumpNormalHeight);
    hold = hero.timeFallNormal + (power ? hero.timeFallPower : 0.0f);
  } else if (how == Flight::DropNow) {
    v = -20.0f * drop;
    height *= 0.5f;
  } else if (hero.mesStartJump) {
    phase = p.y < hero.maxHeightJump ? kRise : kHold;
    rise = hero.speedJump;
    top = hero.maxHeightJump;
    slow = hero.timeBeginJump;
    hold = std::max(0.0f, hero.timeFallNormal - hero.countTimeFallNormal);
    if (Modules::usePower) hold += std::max(0.0f, hero.timeFallPower - hero.countTimeFallPower);
  } else {
    const engine::Rigidbody* body = hero.Body();
    v = body ? body->velocity.y : 0.0f;
    if (hero.isDown) height *= 0.5f;
  }

  // What it may meet: the solid boxes beside it, ahead or under it.
  const float reach = (speed + 10.0f) * 2.5f;
  const Box* near[64];
  int count = 0;
  for (const Box& b : boxes_) {
    if (b.kind == kCollectible || b.hi.x < x - kHeroSide || b.lo.x > x + kHeroSide) continue;
    if (b.hi.z < -kHeroFront || b.lo.z > reach) continue;
    if (count == 64) break;
    near[count++] = &b;
  }
  constexpr float kMargin = 0.15f;
  for (int f = 1; f <= 150; ++f) {
    const float t = static_cast<float>(f) * kFrame;
    const float before = y;
    switch (phase) {
      case kRise:
        slow = std::min(slow + 0.01f, 1.5f);
        y = std::min(top, y + rise / slow * kFrame);
        if (y >= top) phase = kHold;
        break;
      case kHold:
        hold -= kFrame;
        if (hold <= 0.0f) {
          phase = kFall;
          v = -7.0f * drop;
        }
        break;
      case kFall:
        v += gravity * kFrame;
        y += v * kFrame;
        break;
    }
    // A fast fall moves further in a physics step than in a frame: the low
    // end reaches down by one step more.
    const float low = std::min(y, before) - std::max(0.0f, -v) * kPhysicsStep, highTop = std::max(y, before) + height;
    for (int i = 0; i < count; ++i) {
      const Box& b = *near[i];
      const float c = speed + b.extra;
      // Swept over the frame, so a thin bar is not stepped over between two frames.
      if (b.lo.z - c * t > kHeroFront + kMargin || b.hi.z - c * (t - kFrame) < -kHeroFront - kMargin) continue;
      // What it stands on as it takes off is no landing.
      if (b.lo.y >= highTop + kMargin || b.hi.y <= low + 0.05f) continue;
      // Coming down on it (a landing that sinks in a little still counts),
      // or a ramp step low enough to be stepped onto.
      const bool landed = b.hi.y <= before + 0.02f || b.hi.y - low <= 0.15f;
      // A top counts only under the hero's middle: one that is about to pass
      // behind it, or not yet under it, lets it fall on.
      if (landed && (b.hi.z - c * t < 0.1f || b.lo.z - c * t > kHeroFront)) continue;
      if (landsIn) *landsIn = t;
      if (!landed && !(b.kind == kRamp && b.hi.y - y <= kStepUp - kMargin)) return false;
      // Coming down on a cone or a fence is a hit all the same: only the
      // road, roofs and ramps are landed on.
      if (b.kind != kRamp && b.hi.z - b.lo.z < 1.5f) return false;
      // Down on a top, it needs a moment before it can jump what comes next;
      // it stands up as it lands, even from a roll.
      for (int j = 0; j < count; ++j) {
        const Box& n = *near[j];
        if (&n == &b || n.hi.y <= b.hi.y + kGroundSlack || n.lo.y >= b.hi.y + heroHeight_) continue;
        if (n.kind == kRamp) continue;  // its steps are run up, or it is jumped onto
        const float arrives = (n.lo.z - kHeroFront) / (speed + n.extra);
        if (arrives > t - kFrame && arrives < t + kActLead && n.hi.z - (speed + n.extra) * t > -kHeroFront)
          return false;
      }
      return true;
    }
  }
  return true;
}

bool Autopilot::TakeTouch(engine::Vec2& where) {
  if (!touchAsked_) return false;
  touchAsked_ = false;
  where = touchAt_;
  return true;
}

void Autopilot::SetSkill(double skill, uint64_t seed) {
  skill_ = std::clamp(skill, 0.0, 1.0);
  slips_.seed(seed ^ 0x9e3779b97f4a7c15ull);
}

bool Autopilot::Give(double now, Command c, engine::InputScript& script) {
  double at = now;
  if (skill_ < 1.0 && Modules::statusGame == StatusGame::play && Modules::gameGuide != "YES") {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    if (unit(slips_) >= skill_) {
      if (unit(slips_) < 0.5) {
        // Late: a quarter to half a second, about what a distracted player loses.
        at = now + 0.25 + 0.25 * unit(slips_);
      } else {
        static constexpr Command kMoves[] = {Command::Left, Command::Right, Command::Up, Command::Down};
        Command wrong = c;
        while (wrong == c) wrong = kMoves[static_cast<size_t>(unit(slips_) * 4.0) % 4];
        c = wrong;
      }
    }
  }
  script.Add(at, c);
  busyUntil_ = at + kGestureGap + (c == Command::Double ? 0.1 : 0.0);
  ++commands_;
  return true;
}

int Autopilot::PlanStep(int laneNow, float changeSeconds, bool airborne) {
  constexpr float kSlice = kPlanAhead / kSlices;
  const int change = static_cast<int>(std::ceil((changeSeconds + 0.05f) / kSlice));
  // The cells move a slice every few frames: the same picture, the same
  // answer. While nothing blocks the own lane for a while and the last answer
  // was to stay, it holds for a slice's worth of frames.
  const bool same = laneNow == plannedLane_ && change == plannedChange_ && airborne == plannedAirborne_;
  if (same && std::memcmp(cells_, plannedCells_, sizeof cells_) == 0) return plannedStep_;
  if (same && plannedStep_ == 0 && ++heldFrames_ < kHoldPlan) {
    bool calm = true;
    for (int k = 0; k <= kCalmSlices && calm; ++k) calm = (cells_[laneNow + 1][k] & (kWall | kHurdle)) == 0;
    if (calm) return 0;
  }
  heldFrames_ = 0;
  // nextWall[l][k] / nextBad[l][k]: the first slice from k on with a wall, or
  // with a wall, roof or hurdle (where a lane change must not end).
  int nextWall[3][kSlices + 2], nextBad[3][kSlices + 2];
  for (int l = 0; l < 3; ++l) {
    nextWall[l][kSlices + 1] = nextBad[l][kSlices + 1] = kSlices + 1;
    for (int k = kSlices; k >= 0; --k) {
      nextWall[l][k] = (cells_[l][k] & kWall) ? k : nextWall[l][k + 1];
      nextBad[l][k] = (cells_[l][k] & (kWall | kRoof | kHurdle)) ? k : nextBad[l][k + 1];
    }
  }
  auto blocked = [&](int k, int l) { return (cells_[l][k] & kWall) != 0; };
  // Both lanes clear while it crosses; no roof to land beside nor a hurdle on arrival.
  auto sideways = [&](int k, int l, int n) {
    const int end = std::min(k + change, kSlices);
    if (k + 1 <= end && nextBad[n][k + 1] <= end) return -1;
    const int half = std::min(k + change / 2, kSlices);
    if (k + 1 <= half && nextWall[l][k + 1] <= half) return -1;
    return end;
  };
  // far[k][l]: the last slice reachable from lane l at slice k.
  int far[kSlices + 1][3];
  for (int l = 0; l < 3; ++l) far[kSlices][l] = blocked(kSlices, l) ? kSlices - 1 : kSlices;
  for (int k = kSlices - 1; k >= 0; --k) {
    for (int l = 0; l < 3; ++l) {
      if (blocked(k, l)) {
        far[k][l] = k - 1;
        continue;
      }
      int best = blocked(k + 1, l) ? k : far[k + 1][l];
      for (int n : {l - 1, l + 1}) {
        if (n < 0 || n > 2) continue;
        const int at = sideways(k, l, n);
        if (at >= 0) best = std::max(best, at >= kSlices ? kSlices : far[at][n]);
      }
      far[k][l] = best;
    }
  }
  const int l = laneNow + 1;
  const int stay = blocked(1, l) ? 0 : far[1][l];
  // A wall ahead in the own lane is left as soon as a neighbour gets as far:
  // waiting for the last moment leaves no room for the gesture gap. Not in
  // the air, though: it may come down in the other lane right on a hurdle.
  const bool wallAhead = !airborne && nextWall[l][1] <= kSlices;
  int bestSide = 0, bestFar = wallAhead ? stay - 1 : stay;
  reachIf_[0] = reachIf_[2] = -1;
  reachIf_[1] = stay;
  for (int side : {-1, 1}) {
    const int n = l + side;
    if (n < 0 || n > 2) continue;
    const int at = sideways(0, l, n);
    if (at < 0) continue;
    const int reach = at >= kSlices ? kSlices : far[at][n];
    reachIf_[side + 1] = reach;
    if (reach > bestFar) {
      bestFar = reach;
      bestSide = side;
    }
  }
  std::memcpy(plannedCells_, cells_, sizeof cells_);
  plannedLane_ = laneNow;
  plannedChange_ = change;
  plannedAirborne_ = airborne;
  plannedStep_ = bestSide;
  return bestSide;
}

bool Autopilot::LaneSafeFor(int lane, float seconds) const {
  if (lane < -1 || lane > 1) return false;
  const Lane& l = lanes_[lane + 1];
  // Something beside the hero now, or a box it could not handle on arrival.
  if (l.wall <= seconds) return false;
  if (l.jump < seconds || l.roll < seconds || l.ramp < seconds) return false;
  return true;
}

void Autopilot::Think(double now, engine::InputScript& script) {
  const double last = lastThink_;
  const StatusGame status = Modules::statusGame;
  PageMainGame* page = PageMainGame::Current();
  if (status != StatusGame::play) {
    lastThink_ = -1.0;
    boxes_.clear();
    // After a run the first-game bonus box (its button sits in the middle),
    // the new-best page and then the home screen each wait for a tap; each
    // is given a moment to settle first, as a player reads it.
    // Then the mystery boxes (a tap anywhere opens one, another goes on),
    // the results page (home; first double coins when asked to try videos)
    // and an advertisement over all of them (closed, or watched first).
    HouseAdView* ad = HouseAdView::Shown();
    const bool boxShown = UiControl::IsShown(Modules::bonusFirstBox.Get());
    const bool bestShown = UiControl::IsShown(Modules::containHighScore.Get());
    const bool openBoxShown = UiControl::IsShown(Modules::containOpenBox.Get());
    PageAchievement* results =
        UiControl::IsShown(Modules::containAchievement.Get()) ? PageAchievement::OfScene() : nullptr;
    if (!results) askedDouble_ = false;
    const bool homeShown = status == StatusGame::menu && page && UiControl::IsShown(page->containUIMenu.Get()) &&
                           page->CheckNoMessageShow();
    const bool raceResultShown = race && UiControl::IsShown(Modules::resultOnlineBox.Get());
    if (race && !raceResultShown && !(homeShown && !raceAsked_)) {
      // The quick match, the race's end and the home screen after it wait.
      menuSince_ = -1.0;
      return;
    }
    if (ad && videos == Videos::watch && !ad->Watched() && ad->SecondsLeft() > 0.0f) return;
    if (!ad && !boxShown && !bestShown && !openBoxShown && !results && !homeShown && !raceResultShown) {
      menuSince_ = -1.0;
      return;
    }
    if (menuSince_ < 0.0) menuSince_ = now;
    if (now - menuSince_ >= (raceResultShown ? kRaceResultRead : kPageSettle) && now >= busyUntil_) {
      menuSince_ = -1.0;
      // Buttons off the middle of the screen are tapped where they are.
      const engine::GameObject* button = nullptr;
      if (race && raceResultShown) {
        button = ButtonIn(Modules::resultOnlineBox.Get());
      } else if (race) {
        // The ONLINE button is the parent of its label.
        raceAsked_ = true;
        const engine::GameObject* label = page->textButOnline.Get();
        engine::Transform* at = label ? label->transform().parent() : nullptr;
        button = at ? at->gameObject() : nullptr;
      } else if (ad) {
        button = ad->buttonClose.Get();
      } else if (boxShown) {
        button = ButtonIn(Modules::bonusFirstBox.Get());
      } else if (results) {
        const bool tryDouble =
            videos != Videos::none && !askedDouble_ && results->doubleCoin && ButtonIn(results->doubleCoin.Get());
        askedDouble_ = askedDouble_ || tryDouble;
        button = tryDouble ? results->doubleCoin.Get()
                           : Modules::GetChildObject(Modules::containAchievement.Get(), "ButtonGoHome");
      }
      engine::Vec2 at;
      if (button && TapPointOf(button, at)) {
        touchAsked_ = true;
        touchAt_ = at;
        busyUntil_ = now + kGestureGap;
        ++commands_;
        return;
      }
      if (!race) Give(now, Command::Tap, script);
    }
    return;
  }
  menuSince_ = -1.0;
  engine::GameObject* heroObject = Modules::mainCharacter.Get();
  HeroController* hero = heroObject ? heroObject->GetComponent<HeroController>() : nullptr;
  if (!hero) return;
  const float speed = TerrainController::MainRunSpeed();
  if (last < 0.0) framesToLook_ = 0;
  Refresh(*hero, speed);
  lastThink_ = now;
  Look(*hero, speed);
  if (now < busyUntil_) return;

  if (Modules::gameGuide == "YES") {
    // The first-run guide asks for each command in turn.
    static constexpr Command kGuide[] = {Command::Left, Command::Right, Command::Up, Command::Down, Command::Double};
    const int step = Modules::stepGuide;
    if (step >= 0 && step < 5 && hero->doneMoveLeftRight && hero->doneJumpHero && hero->doneBackHero) {
      Give(now, kGuide[step], script);
      busyUntil_ = now + 0.6;
    }
    return;
  }

  const bool canSide = hero->doneMoveLeftRight && hero->doneBackHero;
  const bool canJump = hero->doneBackHero && hero->doneJumpHero && hero->CheckAniAllowJump();
  const bool canRoll = hero->doneBackHero && !hero->isDown && hero->CheckAniAllowDown();
  const int laneNow = hero->mesStartMove ? hero->numberLaneNew : hero->numberLaneOld;
  const Lane& here = lanes_[laneNow + 1];
  // A lane change takes moveLeftRight / (numSpeedAct * speedMoveLeftRight)
  // seconds, plus two frames for the gesture to register.
  const float changeSeconds =
      hero->moveLeftRight / std::max(hero->numSpeedAct * hero->speedMoveLeftRight, 0.1f) + 2.0f / 60.0f;

  // 1. The lane plan: leave the lane now when that gets further than staying.
  // Not just before a jump or roll that must come first, unless already up.
  const bool airborne = !hero->doneJumpHero || hero->checkFalling;
  const bool hurdleFirst = !airborne && (here.jump <= 0.3f || here.roll <= 0.3f || here.ramp <= 0.3f);
  bool planned = false;
  if (preferredLane == kAnyLane && canSide && !hurdleFirst) {
    planned = true;
    if (const int side = PlanStep(laneNow, changeSeconds, airborne); side != 0) {
      Give(now, side < 0 ? Command::Left : Command::Right, script);
      return;
    }
  }
  if (here.wall < 0.3f && Modules::totalSkis > 0 && !Modules::useSkis) {
    // No way round and no jump or roll helps: the hoverboard takes the hit.
    Give(now, Command::Double, script);
    return;
  }

  // 2. In the air: a fall that would meet a face is cut short by dropping
  // onto what is under the hero now, when that lands it on a top.
  if (airborne) {
    // Not just before touching down: the swipe takes a few frames, and a
    // drop that starts on the road sinks through it.
    float landsIn = kNever;
    if (!FlightSafe(*hero, speed, Flight::AsNow, &landsIn)) {
      if (canRoll && landsIn > kDropLatest && FlightSafe(*hero, speed, Flight::DropNow)) {
        Give(now, Command::Down, script);
        return;
      }
    }
  }

  // 3. Jump over low boxes and onto ramps, roll under high bars, whichever
  // comes first. A jump is taken only when it comes down on a top; a high
  // bar is jumped too when the jump clears it (a roll is the last resort).
  const bool jumpFirst = std::min(here.jump, here.ramp) <= here.roll;
  // With the power shoes a jump onto a ramp carries the hero far past its
  // roof; it runs up the steps instead.
  const bool jumpDue =
      !airborne && jumpFirst && (here.jump <= kActLead || (here.ramp <= kRampLead && !Modules::usePower));
  const bool rollDue = !airborne && !jumpFirst && here.roll <= kActLead;
  if ((jumpDue || rollDue) && canJump) {
    // A roll on a thin road at speed sinks through it, so a high bar is
    // jumped then even when the landing is not sure.
    const bool rollSinks =
        SinksThrough(20.0f * Modules::speedGame * hero->numSpeedAct, groundThickness_, 0.5f * heroHeight_);
    if (FlightSafe(*hero, speed, Flight::JumpNow) || (jumpDue && here.jump <= kLastMoment) ||
        (rollDue && (rollSinks || !canRoll))) {
      Give(now, Command::Up, script);
      return;
    }
  }
  if (rollDue && canRoll) {
    Give(now, Command::Down, script);
    return;
  }

  // 4. The lane asked for, or else coins in a neighbour lane, when both lanes are calm.
  if (preferredLane != kAnyLane && canSide && laneNow != preferredLane) {
    const int side = preferredLane < laneNow ? -1 : 1;
    if (LaneSafeFor(laneNow + side, changeSeconds + 0.3f) && here.jump > 0.3f && here.roll > 0.3f && here.ramp > 0.3f)
      Give(now, side < 0 ? Command::Left : Command::Right, script);
    return;
  }
  // Only into a lane the plan gets as far from as from this one: coins are
  // not worth a lane that ends against a vehicle with no way out.
  if (planned && !airborne && canSide && here.wall > 2.5f && here.jump > 0.8f && here.roll > 0.8f && here.ramp > 0.8f &&
      here.coins > kCoinAhead) {
    for (int side : {-1, 1}) {
      const int n = laneNow + side;
      if (n < -1 || n > 1 || reachIf_[side + 1] < reachIf_[1]) continue;
      const Lane& there = lanes_[n + 1];
      if (there.coins < kCoinAhead && there.wall > 2.5f && LaneSafeFor(n, 0.8f)) {
        Give(now, side < 0 ? Command::Left : Command::Right, script);
        return;
      }
    }
  }
}
