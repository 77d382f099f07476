#pragma once
// The new-best page: the best score counting up, the hero running into
// view, and a tap (or the back key) to go on.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/base/Modules.h"

class PageHighScore : public engine::Component {
  ZEM_COMPONENT(PageHighScore)
  static void Declare(engine::TypeBuilder<PageHighScore>& t);

  GameObjectRef textHighScore;
  engine::Vec3 pointBeginHero{0.0f, 0.0f, 6.0f};
  engine::Vec3 pointShowHero{0.0f, 0.0f, 2.0f};
  engine::Vec3 angleBeginHero{0.0f, 180.0f, 0.0f};
  float speedMove = 3.0f;
  GameObjectRef myHero;
  GameObjectRef textTitleHighScore, textTapToContinue;

  void CallStart();
  void TapToContinue();
  void OnUpdate() override;
};
