#pragma once
// The run screen's mark for the two flights that have no countdown panel:
// the trampoline's picture while its jump lasts, the balloon's while the
// balloon flight lasts, so the player sees what was picked up. It sits on a
// holder that stays shown; the badges are its children.
#include "engine/core/Component.h"
#include "game/base/Modules.h"

class FlightBadges : public engine::Component {
  ZEM_COMPONENT(FlightBadges)
  static void Declare(engine::TypeBuilder<FlightBadges>& t) {
    t.Field("badgeTrampoline", &FlightBadges::badgeTrampoline).Field("badgeBalloon", &FlightBadges::badgeBalloon);
  }

  GameObjectRef badgeTrampoline, badgeBalloon;

  void OnLateUpdate() override;
};
