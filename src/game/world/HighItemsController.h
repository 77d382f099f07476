#pragma once
// One per game, on the pool object that outlives the scenes: the lines of
// coins and items laid in the air while the hero flies or bounces high, and
// the pools of pickup and pop-in sparkles.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

class HighItemsController : public engine::Component {
  ZEM_COMPONENT(HighItemsController)
  HighItemsController() { candidates_.reserve(64); }
  static void Declare(engine::TypeBuilder<HighItemsController>& t);

  float heighItems = 27.0f;
  float farMaxItems = 50.0f;
  engine::Vec2 rangeChange{15.0f, 30.0f};
  int percentItems = 5;
  std::vector<engine::Ref<engine::GameObject>> listCoins;
  std::vector<engine::Ref<engine::GameObject>> listItems;
  // Sparkle pools, each entry carrying a PlayParticle with its sound.
  std::vector<engine::Ref<engine::GameObject>> listParCoins;
  std::vector<engine::Ref<engine::GameObject>> listParEatCoins;
  std::vector<engine::Ref<engine::GameObject>> listParEatItems;
  bool lockAllItem = true;
  int oldIndexCoins = 0;
  int runCoinLane = 0;
  int totalCoinLane = 15;
  int indexLane = 0;
  int oldLane = 0;
  float distance = 5.0f;

  void ResetAllItems();
  void PlayEffectCoin(engine::GameObject& on);
  void PlayEffectEatCoins(const engine::Vec3& point);
  void PlayEffectEatItems(const engine::Vec3& point);
  void OnCreate() override;
  void OnFixedUpdate() override;

  // Where air collectibles are attached so they ride with the world; the
  // last shown segment of the stream unless a test sets one.
  static inline engine::Ref<engine::GameObject> carrierOverride;

 private:
  std::vector<engine::GameObject*> candidates_;  // kept between placements, so one allocates nothing
  int DrawRunLength() const;
  void Place(engine::GameObject& o, float x);
  void PlaceItems();
};
