#pragma once
// The home screen's share dialog: sharing the game's store link on the social
// network unlocks the share hero (Modules::codeHeroReward) once.
#include "engine/core/Component.h"
#include "game/base/Modules.h"

class MessageShareFB : public engine::Component {
  ZEM_COMPONENT(MessageShareFB)
  static void Declare(engine::TypeBuilder<MessageShareFB>& t) {
    t.Field("textTitle", &MessageShareFB::textTitle)
        .Field("textNote", &MessageShareFB::textNote)
        .Field("textButton", &MessageShareFB::textButton);
    t.Routine("StartShowMessage", &MessageShareFB::StartShowMessage)
        .Routine("ButtonShareClick", &MessageShareFB::ButtonShareClick)
        .Routine("ButtonCloseClick", &MessageShareFB::ButtonCloseClick);
  }
  GameObjectRef textTitle, textNote, textButton;

  // Labels and fonts in the current language.
  void StartShowMessage();
  void ButtonShareClick();
  void ButtonCloseClick();
};
