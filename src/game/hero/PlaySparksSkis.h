#pragma once
// Small pieces on the hero's models: the sparks of a hoverboard riding a
// wall, and the stowed board shown on a hero while it owns boards.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class PlaySparksSkis : public engine::Component {
  ZEM_COMPONENT(PlaySparksSkis)
  static void Declare(engine::TypeBuilder<PlaySparksSkis>& t);

  engine::Ref<engine::GameObject> parLeft;
  engine::Ref<engine::GameObject> parRight;

  // Restarts the sparks of one side, with everything below them.
  void PlayParticle(bool leftSide);
};

class CheckUseSkis : public engine::Component {
  ZEM_COMPONENT(CheckUseSkis)
  static void Declare(engine::TypeBuilder<CheckUseSkis>& t);

  engine::Ref<engine::GameObject> boneControllSkis;  // where a ridden board hangs
  engine::Ref<engine::GameObject> meshShowSkis;      // the board carried on the back

  void OnFixedUpdate() override;
};
