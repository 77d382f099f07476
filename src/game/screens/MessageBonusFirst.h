#pragma once
// The box of the first-game-over bonus. The run was banked when it opened;
// its button goes on to the game over's pages.
#include "engine/core/Component.h"

class MessageBonusFirst : public engine::Component {
  ZEM_COMPONENT(MessageBonusFirst)
  static void Declare(engine::TypeBuilder<MessageBonusFirst>& t) {
    t.Routine("ButtonCloseBox", &MessageBonusFirst::ButtonCloseBox);
  }
  void ButtonCloseBox();
};
