#pragma once
// One room of the lobby's list: a tap asks the lobby to join it by name.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class ButtonRoom : public engine::Component {
  ZEM_COMPONENT(ButtonRoom)
  static void Declare(engine::TypeBuilder<ButtonRoom>& t) {
    t.Field("nameRoom", &ButtonRoom::nameRoom)
        .Field("networkManagerBox", &ButtonRoom::networkManagerBox)
        .Routine("ClickButton", &ButtonRoom::ClickButton);
  }
  std::string nameRoom = "Room1";
  engine::Ref<engine::GameObject> networkManagerBox;  // the lobby

  void ClickButton();
};
