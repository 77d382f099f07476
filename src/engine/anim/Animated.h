#pragma once
// Base of components that the AnimationSystem advances once per frame,
// after the per-frame callbacks and before delayed calls: clip players,
// animators and particle emitters.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/World.h"

namespace engine {

class Animated : public Component {
 public:
  static constexpr const char* kTypeName = "Animated";
  ~Animated() override;
  // Runs in game time unless unscaledTime is set (a pause dialog animates
  // while the game stands still).
  bool unscaledTime = false;

  // One frame: `seconds` is already the right kind of time for this component.
  virtual void Advance(float seconds) = 0;

  void OnEnable() override;
  void OnDisable() override;

  // Every enabled one, in enabling order.
  static const std::vector<Animated*>& Live();
};

// Advances every live Animated component of its world each frame.
class AnimationSystem : public WorldSystem {
 public:
  explicit AnimationSystem(World& world);
  ~AnimationSystem() override;
  void OnAfterUpdate(World& world) override;

 private:
  World& world_;
  std::vector<Animated*> scratch_;
};

}  // namespace engine
