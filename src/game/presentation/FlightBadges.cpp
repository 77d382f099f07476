#include "game/presentation/FlightBadges.h"

#include "engine/core/GameObject.h"

namespace {
void Show(engine::GameObject* badge, bool shown) {
  if (badge && badge->activeSelf() != shown) badge->SetActive(shown);
}
}  // namespace

void FlightBadges::OnLateUpdate() {
  const bool balloon = Modules::statusGame == StatusGame::flyScene;
  // The balloon's lift-off clears the trampoline, but a frame may carry both.
  Show(badgeBalloon.Get(), balloon);
  Show(badgeTrampoline.Get(), Modules::useJumper && !balloon && Modules::statusGame == StatusGame::play);
}
