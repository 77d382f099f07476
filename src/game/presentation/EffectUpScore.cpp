/*
 * Animates a text in equal steps. StartEffect saves the text's look and works out the increments;
 * OnFixedUpdate then adds them, turning colour and size back at the halfway point. The last step
 * writes the exact score and the saved look, so no rounding error remains.
 */
#include "game/presentation/EffectUpScore.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

void EffectUpScore::Declare(engine::TypeBuilder<EffectUpScore>& t) {
  t.Field("timeEffect", &EffectUpScore::timeEffect)
      .Field("colorEffect", &EffectUpScore::colorEffect)
      .Field("addSizeFont", &EffectUpScore::addSizeFont);
}

void EffectUpScore::StartEffect(float score) {
  auto* text = GetComponent<engine::Text>();
  if (!text) return;
  // A restart mid-count settles from where the text was before the first.
  if (!running_) {
    oldColor = text->color;
    oldSize = text->fontSize;
  }
  // At least 2, so that the half below is at least 1 and can be divided by.
  timeEffect = std::max(timeEffect, 2);
  timeHalfEffect = timeEffect / 2;
  scoreNew_ = score;
  // A score of 50 over 10 steps counts 5, 10, 15 and so on; adding 5 to the font size over a half
  // of 5 steps gives 1 per step.
  stepScore_ = score / static_cast<float>(timeEffect);
  stepColor_ = (colorEffect - oldColor) / static_cast<float>(timeHalfEffect);
  stepSize_ = addSizeFont / static_cast<float>(timeHalfEffect);
  color_ = oldColor;
  size_ = static_cast<float>(oldSize);
  scoreRun_ = 0.0f;
  runTime_ = 0;
  running_ = true;
}

void EffectUpScore::OnFixedUpdate() {
  if (!running_) return;
  auto* text = GetComponent<engine::Text>();
  if (!text) {
    running_ = false;
    return;
  }
  scoreRun_ += stepScore_;
  text->text = std::to_string(static_cast<long long>(std::lround(scoreRun_)));
  const float sign = runTime_ < timeHalfEffect ? 1.0f : -1.0f;
  color_ += stepColor_ * sign;
  size_ += stepSize_ * sign;
  text->color = color_;
  text->fontSize = static_cast<int>(std::lround(size_));
  runTime_ += 1;
  // An odd timeEffect of 7 has a half of 3 and ends after 6 steps, short of the score, which the
  // next line makes up.
  if (runTime_ >= 2 * timeHalfEffect) {
    text->text = std::to_string(static_cast<long long>(std::lround(scoreNew_)));
    text->color = oldColor;
    text->fontSize = oldSize;
    running_ = false;
  }
}
