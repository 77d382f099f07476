#pragma once
// A magnet field on something the hero wears. The magnet pulls every coin
// within reach towards itself; the shoes and the hoverboard only sweep up
// the coins under and behind the hero in its own lane.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/world/TypeMagnet.h"

namespace engine {
class Collider;
}

class MagnetController : public engine::Component {
  ZEM_COMPONENT(MagnetController)
  // Room for every coin one scan may find, so a scan allocates nothing.
  MagnetController() {
    near_.reserve(256);
    coins_.reserve(256);
  }
  static void Declare(engine::TypeBuilder<MagnetController>& t);

  float radiusMagnet = 10.0f;
  float speedMove = 0.1f;  // units per physics step of a pulled coin
  float radiusEnd = 0.1f;
  TypeMagnet typeMagnet = TypeMagnet::magnet;
  float oldTime = -1.0f;

  // Whether a field of this kind pulls with the power-ups now running.
  static bool Active(TypeMagnet type);
  void SetupCoins(engine::GameObject& coin, engine::GameObject& target);
  void OnFixedUpdate() override;

 private:
  // Kept between scans so a scan allocates nothing.
  std::vector<engine::Collider*> near_;
  std::vector<engine::Ref<engine::GameObject>> coins_;
};
