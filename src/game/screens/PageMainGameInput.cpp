// The main screen's input: touches of the full-screen touch area become at
// most one swipe command per press, two quick taps call a hoverboard; keys
// and gamepad buttons (which the window layer turns into the same keys) give
// the same commands.
#include <cmath>

#include "engine/core/Input.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/hero/HeroController.h"
#include "game/screens/PageMainGame.h"

using engine::Input;
using engine::Key;
using engine::Vec2;

void PageMainGame::InputButtonDown() { PressAt(Input::mousePosition()); }
void PageMainGame::InputButtonStay() { HoldAt(Input::mousePosition()); }

void PageMainGame::PressAt(Vec2 p) {
  const float w = static_cast<float>(engine::Screen::width());
  if (glm::length(p - oldTap) <= kDoubleTapRadius * w / Modules::KTCScenes.x) {
    UseSkisCommand();
    oldTap = Vec2(-1000.0f, -1000.0f);
  } else {
    oldTap = p;
    // The window counts from this tap: an older pending reset would cut it short.
    CancelInvoke("ResetDoubleTap");
    Invoke("ResetDoubleTap", kDoubleTapSeconds);
  }
  startPos = p;
  firstSwipe = true;
}

void PageMainGame::HoldAt(Vec2 p) {
  if (!firstSwipe) return;
  const float w = static_cast<float>(engine::Screen::width());
  const float h = static_cast<float>(engine::Screen::height());
  const float dx = std::fabs(p.x - startPos.x);
  const float dy = std::fabs(p.y - startPos.y);
  if (dx <= dy) {
    if (dy <= minSwipeDistY * h / Modules::KTCScenes.y) return;
    SendSwipe(p.y - startPos.y > 0.0f ? "up" : "down");
  } else {
    if (dx <= minSwipeDistX * w / Modules::KTCScenes.x) return;
    SendSwipe(p.x - startPos.x > 0.0f ? "right" : "left");
  }
  firstSwipe = false;
}

void PageMainGame::InputButtonUp() {
  oldSwipe.clear();
  firstSwipe = false;
}

void PageMainGame::ResetDoubleTap() { oldTap = Vec2(-1000.0f, -1000.0f); }

void PageMainGame::SendSwipe(const std::string& direction) {
  const bool checkMoreMove = oldSwipe.empty();
  oldSwipe = direction;
  HeroController* hero = Hero();
  if (!hero) return;
  if (direction == "up")
    hero->MoveUp(checkMoreMove);
  else if (direction == "down")
    hero->MoveDown(checkMoreMove);
  else if (direction == "right")
    hero->MoveRight(checkMoreMove);
  else if (direction == "left")
    hero->MoveLeft(checkMoreMove);
}

void PageMainGame::UseSkisCommand() {
  HeroController* hero = Hero();
  // The hoverboard call belongs to the power-ups; a hero built without them
  // has no such routine and the double tap does nothing.
  if (hero && hero->Type().FindRoutine("UseSkis")) hero->CallRoutine("UseSkis");
}

void PageMainGame::HandleKeys() {
  auto down = [](Key a, Key b) { return Input::GetKeyDown(a) || Input::GetKeyDown(b); };
  if (Modules::statusGame == StatusGame::menu) {
    // Enter (a gamepad's Start) is the tap on the home screen.
    if (Input::GetKeyDown(Key::Enter) && UiControl::IsShown(containUIMenu.Get()) && CheckNoMessageShow())
      ClickPlayGame(true);
    return;
  }
  // Each key press is a press of its own: one command, queued when refused.
  const char* direction = down(Key::Left, Key::A)    ? "left"
                          : down(Key::Right, Key::D) ? "right"
                          : down(Key::Up, Key::W)    ? "up"
                          : down(Key::Down, Key::S)  ? "down"
                                                     : nullptr;
  if (direction) {
    oldSwipe.clear();
    SendSwipe(direction);
    oldSwipe.clear();
  }
  if (Input::GetKeyDown(Key::Space)) UseSkisCommand();
}
