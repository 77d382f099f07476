#pragma once
// The box of the first-game-over bonus; its button ends the run.
#include "engine/core/Component.h"

class MessageBonusFirst : public engine::Component {
  ZEM_COMPONENT(MessageBonusFirst)
  static void Declare(engine::TypeBuilder<MessageBonusFirst>& t) {
    t.Routine("ButtonCloseBox", &MessageBonusFirst::ButtonCloseBox);
  }
  void ButtonCloseBox();
};
