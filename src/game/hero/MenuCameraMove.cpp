/*
 * Drives the camera between two fixed shots through three states: held on the menu shot, moving,
 * then left alone. TriPlay starts the move only from the menu state, so a second call does not
 * restart it.
 */
#include "game/hero/MenuCameraMove.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

void MenuCameraMove::OnCreate() {
  bound_.resize(onPlayEnd.size());
  for (size_t i = 0; i < onPlayEnd.size(); ++i) bound_[i].Bind(onPlayEnd[i], *this);
  TriReset();
}

void MenuCameraMove::TriReset() {
  state_ = kStateMenu;
  time_ = 0.0f;
  transform().SetLocalPosition(menuPosition);
  transform().SetLocalEulerAngles(menuAngles);
}

void MenuCameraMove::TriPlay() {
  if (state_ != kStateMenu) return;
  state_ = kStatePlay;
  time_ = 0.0f;
}

void MenuCameraMove::OnUpdate() {
  // Like an animator, the home shot holds the camera while it is shown.
  if (state_ == kStateMenu) {
    transform().SetLocalPosition(menuPosition);
    transform().SetLocalEulerAngles(menuAngles);
    return;
  }
  if (state_ != kStatePlay) return;
  time_ += engine::Time::deltaTime();
  const float f = playSeconds > 0.0f ? std::min(1.0f, time_ / playSeconds) : 1.0f;
  // Ease in and out, like a keyed camera move.
  const float s = f * f * (3.0f - 2.0f * f);
  // At a quarter of the time f is 0.25 and s about 0.16; at half time both are 0.5.
  transform().SetLocalPosition(menuPosition + (playPosition - menuPosition) * s);
  transform().SetLocalRotation(glm::slerp(engine::QuatFromEuler(menuAngles), engine::QuatFromEuler(playAngles), s));
  if (f < 1.0f) return;
  // Set before the handlers run, so a TriReset made from one of them is not overwritten.
  state_ = kStateRun;
  for (const auto& h : bound_) h.Invoke();
}
