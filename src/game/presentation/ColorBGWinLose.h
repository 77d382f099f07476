#pragma once
// The online race's result stage: its background and glow take the win or
// the lose colours when the result is shown.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"

class ColorBGWinLose : public engine::Component {
  ZEM_COMPONENT(ColorBGWinLose)
  static void Declare(engine::TypeBuilder<ColorBGWinLose>& t);

  engine::Ref<engine::Graphic> matBackground;
  engine::Ref<engine::Graphic> matGlow;
  engine::Color winBackground{0.13f, 0.45f, 0.22f, 1.0f};
  engine::Color loseBackground{0.45f, 0.12f, 0.12f, 1.0f};
  engine::Color winGlow{1.0f, 0.86f, 0.3f, 1.0f};
  engine::Color loseGlow{0.6f, 0.6f, 0.7f, 1.0f};

  void SetColor(bool winStatus);
};
