#pragma once
// The not-enough-keys box: shows the keys needed and held; "apply" tries
// the save-me again, "cancel" ends the run.
#include "engine/core/Component.h"

class MessageBuyKeys : public engine::Component {
  ZEM_COMPONENT(MessageBuyKeys)
  static void Declare(engine::TypeBuilder<MessageBuyKeys>& t) {
    t.Routine("StartShowMessage", &MessageBuyKeys::StartShowMessage)
        .Routine("ButtonApply", &MessageBuyKeys::ButtonApply)
        .Routine("ButtonCancel", &MessageBuyKeys::ButtonCancel);
  }
  void StartShowMessage();
  void ButtonApply();
  void ButtonCancel();
};
