/*
 * Recolours two graphics for a race result, picking from the win and lose colours set in the
 * declared fields.
 */
#include "game/presentation/ColorBGWinLose.h"

void ColorBGWinLose::Declare(engine::TypeBuilder<ColorBGWinLose>& t) {
  t.Field("matBackground", &ColorBGWinLose::matBackground)
      .Field("matGlow", &ColorBGWinLose::matGlow)
      .Field("winBackground", &ColorBGWinLose::winBackground)
      .Field("loseBackground", &ColorBGWinLose::loseBackground)
      .Field("winGlow", &ColorBGWinLose::winGlow)
      .Field("loseGlow", &ColorBGWinLose::loseGlow);
}

// The graphics are checked separately, so with one unset the other still changes.
void ColorBGWinLose::SetColor(bool winStatus) {
  if (auto* back = matBackground.Get()) back->color = winStatus ? winBackground : loseBackground;
  if (auto* glow = matGlow.Get()) glow->color = winStatus ? winGlow : loseGlow;
}
