#include "game/autopilot/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include "game/core/Modules.h"
#include "game/core/PageMainGame.h"
#include "game/core/UiControl.h"
#include "game/hero/HeroController.h"
#include "game/world/TerrainController.h"

using engine::Vec3;

namespace {

constexpr float kLaneWidth = 5.0f;
// Half the hero's width plus room for a box that only grazes the lane.
constexpr float kLaneHalf = 0.8f;
// The hero's box reaches 0.4 in front of and behind its centre.
constexpr float kHeroFront = 0.4f;
// Heights above the ground the hero stands on: what it steps over, clears
// in a jump, and what passes above it while rolling or standing.
constexpr float kGroundSlack = 0.35f;
constexpr float kJumpClear = 1.5f;
constexpr float kRolledTop = 1.35f;
constexpr float kStandingTop = 2.6f;
// How far ahead it looks.
constexpr float kHorizon = 90.0f;
// Gesture spacing: a press within 0.25 s of the last one at the same spot
// would count as a double tap and call a hoverboard.
constexpr double kGestureGap = 0.3;
// A jump or roll is started this long before the box reaches the hero.
constexpr float kActLead = 0.26f;
// A ramp is jumped at the last moment, so the jump carries the hero past
// its top step onto the roof.
constexpr float kRampLead = 0.12f;
constexpr float kCoinAhead = 1.6f;
constexpr float kNever = 1e9f;

bool TaggedRamp(const engine::GameObject* o) {
  for (; o; o = o->transform().parent() ? o->transform().parent()->gameObject() : nullptr)
    if (o->tag == "Ramp") return true;
  return false;
}

bool Collectible(const engine::GameObject* o) { return o->tag == "Coin" || o->tag == "Item"; }

}  // namespace

Autopilot::Autopilot(engine::World& world) : world_(world) {
  tracks_.reserve(512);
  nextTracks_.reserve(512);
  found_.reserve(1024);
}

float Autopilot::TimeTo(float z, float closing) const {
  if (closing <= 0.01f) return kNever;
  return std::max(0.0f, (z - kHeroFront) / closing);
}

void Autopilot::Look(const HeroController& hero, float speed) {
  for (Lane& l : lanes_) l = Lane{};
  engine::PhysicsWorld* physics = engine::PhysicsWorld::Of(world_);
  if (!physics) return;
  const Vec3 p = hero.transform().position();
  const engine::Rigidbody* own = hero.Body();
  physics->OverlapSphere(Vec3(0.0f, p.y + 1.0f, kHorizon * 0.5f), kHorizon * 0.5f + 6.0f, found_);
  // The ground under the hero, in the air too: a roof it will land on counts.
  // Read from the boxes found, as a ray query would sort (and allocate).
  float ground = 0.0f;
  const engine::Collider* support = nullptr;
  for (engine::Collider* c : found_) {
    if (c->isTrigger || (own && c->attachedRigidbody() == own)) continue;
    const engine::Bounds b = c->bounds();
    const Vec3 lo = b.min(), hi = b.max();
    if (p.x < lo.x || p.x > hi.x || lo.z > 0.0f || hi.z < 0.0f || hi.y > p.y + 0.5f) continue;
    if (!support || hi.y > ground) {
      ground = hi.y;
      support = c;
    }
  }
  const bool standing = hero.doneJumpHero && !hero.checkFalling;
  const float supportEnd = standing && ground > 1.0f && support ? support->bounds().max().z : kNever;
  const int ownLane = hero.mesStartMove ? hero.numberLaneNew : hero.numberLaneOld;

  struct Box {
    float from, to, closing;
  };
  constexpr int kMaxWalls = 24;
  Box walls[3][kMaxWalls];
  int wallCount[3] = {0, 0, 0};
  float secondJump[3] = {kNever, kNever, kNever};  // a second low box soon after the first
  float rampEnd[3] = {-kNever, -kNever, -kNever};
  const float dt = lastThink_ >= 0.0 ? 1.0f / 60.0f : 0.0f;

  nextTracks_.clear();
  for (engine::Collider* c : found_) {
    if (own && c->attachedRigidbody() == own) continue;
    const engine::GameObject* o = c->gameObject();
    const engine::Bounds b = c->bounds();
    const Vec3 lo = b.min(), hi = b.max();
    if (hi.z < -kHeroFront - 0.2f || lo.z > kHorizon) continue;
    // Vehicles that drive at the hero close in faster than the road.
    float closing = speed;
    if (!c->isTrigger && dt > 0.0f) {
      for (const Track& t : tracks_)
        if (t.collider == c) {
          closing = std::max(speed, (t.z - lo.z) / dt);
          break;
        }
      if (nextTracks_.size() < nextTracks_.capacity()) nextTracks_.push_back({c, lo.z});
    }
    for (int l = 0; l < 3; ++l) {
      const float x = static_cast<float>(l - 1) * kLaneWidth;
      if (hi.x < x - kLaneHalf || lo.x > x + kLaneHalf) continue;
      Lane& lane = lanes_[l];
      if (c->isTrigger) {
        if (Collectible(o) && hi.z > 0.0f) lane.coins = std::min(lane.coins, TimeTo(lo.z, speed));
        continue;
      }
      if (l - 1 == ownLane && lo.z > supportEnd + 0.3f && lo.z < supportEnd + 8.0f && hi.y > ground - 1.5f)
        lane.jump = std::min(lane.jump, TimeTo(supportEnd + kHeroFront, speed));
      if (TaggedRamp(o)) {
        // Jumped onto: the climb is too steep to run at this speed. Its far
        // end counts even below the hero, which then is up on it.
        rampEnd[l] = std::max(rampEnd[l], hi.z);
        if (hi.y > ground + kGroundSlack && lo.z > -kHeroFront)
          lane.ramp = std::min(lane.ramp, TimeTo(lo.z, closing));
        continue;
      }
      if (hi.y <= ground + kGroundSlack || lo.y >= ground + kStandingTop) continue;
      if (hi.z < 0.0f && lo.y > ground + kJumpClear) continue;  // passing overhead
      if (lo.y >= ground + kRolledTop) {
        if (hi.z > -kHeroFront) lane.roll = std::min(lane.roll, TimeTo(lo.z, closing));
      } else if (hi.y <= ground + kJumpClear) {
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
  std::swap(tracks_, nextTracks_);

  // Time slices ahead: which lanes a wall fills at each moment, which are a
  // roof to stay on once up, and where a jump or roll is due.
  constexpr float kSlice = Autopilot::kPlanAhead / kSlices;
  auto mark = [&](int l, float t0, float t1, uint8_t what) {
    const int a = std::max(0, static_cast<int>(std::floor(t0 / kSlice)));
    const int b = std::min(kSlices, static_cast<int>(std::ceil(t1 / kSlice)));
    for (int k = a; k <= b; ++k) cells_[l][k] |= what;
  };
  for (auto& lane : cells_)
    for (uint8_t& c : lane) c = kFree;
  const float up = p.y - ground;  // already above what it stands on
  for (int l = 0; l < 3; ++l) {
    // A vehicle a ramp leads onto is a roof to run on, and so is each one
    // that starts close behind that roof, while the ramp is still ahead or
    // the hero is already up there.
    Box* w = walls[l];
    std::sort(w, w + wallCount[l], [](const Box& a, const Box& b) { return a.from < b.from; });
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
    // clear (it drops at about 14 units a second).
    const bool falling = (!hero.doneJumpHero || hero.checkFalling) && !hero.mesStartJump;
    if (falling && l - 1 == ownLane && lanes_[l].jump < 0.9f && p.y - 14.0f * lanes_[l].jump < ground + 1.3f)
      mark(l, lanes_[l].jump - 0.05f, lanes_[l].jump + 0.1f, kWall);
  }
  speed_ = speed;
}

bool Autopilot::Give(double now, Command c, engine::InputScript& script) {
  script.Add(now, c);
  busyUntil_ = now + kGestureGap + (c == Command::Double ? 0.1 : 0.0);
  ++commands_;
  return true;
}

int Autopilot::PlanStep(int laneNow, float changeSeconds) {
  constexpr float kSlice = kPlanAhead / kSlices;
  const int change = static_cast<int>(std::ceil((changeSeconds + 0.05f) / kSlice));
  // far[k][l]: the last slice reachable from lane l at slice k.
  int far[kSlices + 1][3];
  auto blocked = [&](int k, int l) { return (cells_[l][k] & kWall) != 0; };
  for (int l = 0; l < 3; ++l) far[kSlices][l] = blocked(kSlices, l) ? kSlices - 1 : kSlices;
  auto sideways = [&](int k, int l, int n) {
    // Both lanes clear while it crosses; no roof to land beside nor a hurdle on arrival.
    for (int j = 1; j <= change && k + j <= kSlices; ++j) {
      if (blocked(k + j, n) || (cells_[n][k + j] & (kRoof | kHurdle))) return -1;
      if (j <= change / 2 && blocked(k + j, l)) return -1;
    }
    return std::min(k + change, kSlices);
  };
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
  // waiting for the last moment leaves no room for the gesture gap.
  bool wallAhead = false;
  for (int k = 1; k <= kSlices && !wallAhead; ++k) wallAhead = blocked(k, l);
  int bestSide = 0, bestFar = wallAhead ? stay - 1 : stay;
  for (int side : {-1, 1}) {
    const int n = l + side;
    if (n < 0 || n > 2) continue;
    const int at = sideways(0, l, n);
    if (at < 0) continue;
    const int reach = at >= kSlices ? kSlices : far[at][n];
    if (reach > bestFar) {
      bestFar = reach;
      bestSide = side;
    }
  }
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
  lastThink_ = now;
  const StatusGame status = Modules::statusGame;
  PageMainGame* page = PageMainGame::Current();
  if (status == StatusGame::menu) {
    // The home screen waits for a tap; give it a moment to settle first.
    if (!page || !UiControl::IsShown(page->containUIMenu.Get()) || !page->CheckNoMessageShow()) {
      menuSince_ = -1.0;
      return;
    }
    if (menuSince_ < 0.0) menuSince_ = now;
    if (now - menuSince_ >= 0.5 && now >= busyUntil_) {
      Give(now, Command::Tap, script);
      menuSince_ = -1.0;
    }
    return;
  }
  menuSince_ = -1.0;
  if (status != StatusGame::play) {
    tracks_.clear();
    return;
  }
  engine::GameObject* heroObject = Modules::mainCharacter.Get();
  HeroController* hero = heroObject ? heroObject->GetComponent<HeroController>() : nullptr;
  TerrainController* terrain = TerrainController::mainTerrain.Get();
  if (!hero) return;
  const float speed =
      (terrain ? terrain->numEditSpeed : 1.0f) * Modules::speedGame * std::max(Modules::speedAddMoreUse, 0.0f);
  if (last < 0.0) tracks_.clear();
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
  if (preferredLane == kAnyLane && canSide && !hurdleFirst) {
    if (const int side = PlanStep(laneNow, changeSeconds); side != 0) {
      Give(now, side < 0 ? Command::Left : Command::Right, script);
      return;
    }
  }
  if (here.wall < 0.3f && Modules::totalSkis > 0 && !Modules::useSkis) {
    // No way round and no jump or roll helps: the hoverboard takes the hit.
    Give(now, Command::Double, script);
    return;
  }

  // 2. Jump over low boxes and onto ramps, roll under high bars, whichever comes first.
  const bool jumpFirst = std::min(here.jump, here.ramp) <= here.roll;
  if (jumpFirst && (here.jump <= kActLead || here.ramp <= kRampLead) && canJump) {
    Give(now, Command::Up, script);
    return;
  }
  if (!jumpFirst && here.roll <= kActLead && canRoll) {
    Give(now, Command::Down, script);
    return;
  }

  // 3. The lane asked for, or else coins in a neighbour lane, when both lanes are calm.
  if (preferredLane != kAnyLane && canSide && laneNow != preferredLane) {
    const int side = preferredLane < laneNow ? -1 : 1;
    if (LaneSafeFor(laneNow + side, changeSeconds + 0.3f) && here.jump > 0.3f && here.roll > 0.3f &&
        here.ramp > 0.3f)
      Give(now, side < 0 ? Command::Left : Command::Right, script);
    return;
  }
  if (preferredLane == kAnyLane && canSide && here.wall > 2.5f && here.jump > 0.8f && here.roll > 0.8f && here.coins > kCoinAhead) {
    for (int side : {-1, 1}) {
      const int n = laneNow + side;
      if (n < -1 || n > 1) continue;
      const Lane& there = lanes_[n + 1];
      if (there.coins < kCoinAhead && there.wall > 2.5f && LaneSafeFor(n, 0.8f)) {
        Give(now, side < 0 ? Command::Left : Command::Right, script);
        return;
      }
    }
  }
}
