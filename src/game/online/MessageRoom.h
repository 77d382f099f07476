#pragma once
// The room dialog: the room's name with its player count, the competitor's
// name, and for the master the kick and start buttons.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class MessageRoom : public engine::Component {
  ZEM_COMPONENT(MessageRoom)
  static void Declare(engine::TypeBuilder<MessageRoom>& t);

  using ObjRef = engine::Ref<engine::GameObject>;
  ObjRef textTitleMessage, nameCompetitor, butKick, butStart;
  ObjRef textCaption, textKick, textStart, textClose, textWaiting;

  void CallStart();
  void UpdateStatus();
  void ButtonKick();
  void ButtonStart();
  void ButtonClose();

  void OnLateUpdate() override;
};
