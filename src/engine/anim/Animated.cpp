#include "engine/anim/Animated.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

namespace {
// Room for every player a whole run switches on, so showing an effect for
// the first time in the middle of a run does not grow the list.
constexpr size_t kLiveRoom = 2048;

std::vector<Animated*>& LiveList() {
  static std::vector<Animated*> v = [] {
    std::vector<Animated*> l;
    l.reserve(kLiveRoom);
    return l;
  }();
  return v;
}
}  // namespace

const std::vector<Animated*>& Animated::Live() { return LiveList(); }

Animated::~Animated() { Animated::OnDisable(); }

void Animated::OnEnable() {
  auto& v = LiveList();
  if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}

void Animated::OnDisable() {
  auto& v = LiveList();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

AnimationSystem::AnimationSystem(World& world) : world_(world) {
  scratch_.reserve(kLiveRoom);
  world_.AddSystem(this);
}
AnimationSystem::~AnimationSystem() { world_.RemoveSystem(this); }

void AnimationSystem::OnAfterUpdate(World& world) {
  // A snapshot: an event may switch players on or off while we run. Objects
  // are freed only at the end of the frame, so the pointers stay good.
  scratch_.clear();
  for (Animated* a : Animated::Live())
    if (&a->world() == &world) scratch_.push_back(a);
  const TimeState& t = world.time();
  for (Animated* a : scratch_) {
    if (!a->IsActiveAndEnabled()) continue;
    a->Advance(a->unscaledTime ? t.unscaledDeltaTime : t.deltaTime);
  }
}

}  // namespace engine
