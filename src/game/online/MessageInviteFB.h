#pragma once
// The home screen's invite dialog: an invitation to the player's friends on
// the social network pays Modules::coinBonusInvite coins per invited friend,
// out of the day's allowance Modules::coinMaxInvite.
#include <string>

#include "engine/core/Component.h"
#include "game/base/Modules.h"

class MessageInviteFB : public engine::Component {
  ZEM_COMPONENT(MessageInviteFB)
  static void Declare(engine::TypeBuilder<MessageInviteFB>& t) {
    t.Field("textTitle", &MessageInviteFB::textTitle)
        .Field("textNote", &MessageInviteFB::textNote)
        .Field("textButton", &MessageInviteFB::textButton);
    t.Routine("StartShowMessage", &MessageInviteFB::StartShowMessage)
        .Routine("ButtonInviteClick", &MessageInviteFB::ButtonInviteClick)
        .Routine("ButtonCloseClick", &MessageInviteFB::ButtonCloseClick);
  }
  GameObjectRef textTitle, textNote, textButton;

  void StartShowMessage();
  void ButtonInviteClick();
  void ButtonCloseClick();
  // The invitation's raw answer: its "to" lists the invited friends' ids.
  static void RewardInviteFB(const std::string& result);
  // The invitation without a dialog and without a reward (no allowance left).
  static void SendWithoutReward();
};
