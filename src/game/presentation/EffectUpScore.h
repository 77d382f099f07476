#pragma once
// Counts a number up on a text over a few physics steps, swelling and
// tinting the text on the way and settling back at the end.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class EffectUpScore : public engine::Component {
  ZEM_COMPONENT(EffectUpScore)
  static void Declare(engine::TypeBuilder<EffectUpScore>& t);

  int timeEffect = 10;  // physics steps of the count
  int timeHalfEffect = 5;
  engine::Color colorEffect{1.0f, 0.92f, 0.016f, 1.0f};
  float addSizeFont = 5.0f;
  engine::Color oldColor{1.0f};
  int oldSize = 24;

  void StartEffect(float score);
  bool Running() const { return running_; }
  void OnFixedUpdate() override;

 private:
  float scoreNew_ = 0.0f, stepScore_ = 0.0f, scoreRun_ = 0.0f;
  engine::Color stepColor_{0.0f};
  float stepSize_ = 0.0f, size_ = 0.0f;
  engine::Color color_{1.0f};
  int runTime_ = 0;
  bool running_ = false;
};
