#pragma once
// The rating dialog the home screen offers from the third launch on. Rating
// opens the store page and stops the offers for good; closing it (or a tap
// beside it) declines for now, so it is offered again on a later return home.
#include "engine/core/Component.h"
#include "game/base/Modules.h"

class MessageRate : public engine::Component {
  ZEM_COMPONENT(MessageRate)
  static void Declare(engine::TypeBuilder<MessageRate>& t) {
    t.Field("textTitle", &MessageRate::textTitle)
        .Field("textNote", &MessageRate::textNote)
        .Field("textButton", &MessageRate::textButton);
    t.Routine("StartShowMessage", &MessageRate::StartShowMessage)
        .Routine("ButtonRateClick", &MessageRate::ButtonRateClick)
        .Routine("ButtonCloseClick", &MessageRate::ButtonCloseClick)
        .Routine("PanelOutsideClick", &MessageRate::ButtonCloseClick);
  }
  GameObjectRef textTitle, textNote, textButton;

  void StartShowMessage();
  void ButtonRateClick();
  void ButtonCloseClick();
  void OnEnable() override { StartShowMessage(); }
};
