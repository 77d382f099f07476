/*
 * Moves the four numbers of the curved world independently, one small step per physics step and
 * only in play. Each number has its own running flag and rate, which Sway reads and updates
 * through references. A number that passes a bound is held there and gets a new rate on the
 * following step.
 */
#include "game/world/CurvedController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/Renderer.h"
#include "game/base/Modules.h"

void CurvedController::Declare(engine::TypeBuilder<CurvedController>& t) {
  t.Field("minXBend", &CurvedController::minXBend)
      .Field("maxXBend", &CurvedController::maxXBend)
      .Field("minYBend", &CurvedController::minYBend)
      .Field("maxYBend", &CurvedController::maxYBend)
      .Field("minXBias", &CurvedController::minXBias)
      .Field("maxXBias", &CurvedController::maxXBias)
      .Field("minYBias", &CurvedController::minYBias)
      .Field("maxYBias", &CurvedController::maxYBias)
      .Field("speedXBend", &CurvedController::speedXBend)
      .Field("speedYBend", &CurvedController::speedYBend)
      .Field("speedXBias", &CurvedController::speedXBias)
      .Field("speedYBias", &CurvedController::speedYBias);
}

namespace {

// One number's step: a new rate when none runs (the number holds this
// step), else the drift, stopped where it passes a bound.
void Sway(float& number, bool& running, float& rate, const engine::Vec2& speed, float lo, float hi) {
  if (!running) {
    // The game speed is taken in only here, so a change of speed reaches a number when its next
    // rate is drawn.
    rate = engine::Random::Range(speed.x, speed.y) * Modules::speedGame;
    running = true;
    return;
  }
  // The rate is an amount per physics step, not per second: at 0.01, a number needs about 100
  // steps to move by 1.
  number += rate;
  if (number > hi) {
    // Put back on the bound, so an outward rate drawn next cannot carry the number further away;
    // it is stopped again and another is drawn.
    number = hi;
    running = false;
  } else if (number < lo) {
    number = lo;
    running = false;
  }
}

}  // namespace

void CurvedController::OnCreate() {
  // Found first: the settings may switch the object on again later.
  curved_ = GetComponent<engine::CurvedWorld>();
  if (Modules::curvedWorld == 0) gameObject()->SetActive(false);
}

void CurvedController::OnFixedUpdate() {
  if (!curved_ || Modules::statusGame != StatusGame::play) return;
  Sway(curved_->horizontalBend, mesRunXBend, valueXBend, speedXBend, minXBend, maxXBend);
  Sway(curved_->verticalBend, mesRunYBend, valueYBend, speedYBend, minYBend, maxYBend);
  Sway(curved_->horizontalBias, mesRunXBias, valueXBias, speedXBias, minXBias, maxXBias);
  Sway(curved_->verticalBias, mesRunYBias, valueYBias, speedYBias, minYBias, maxYBias);
}
