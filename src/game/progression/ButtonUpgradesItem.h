#pragma once
// The upgrade button of one power-up: buys the next level at the price its
// label shows. A refusal hides the level bar and shows the message in its
// place for 1.0 s.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

class ButtonUpgradesItem : public engine::Component {
  ZEM_COMPONENT(ButtonUpgradesItem)
  static void Declare(engine::TypeBuilder<ButtonUpgradesItem>& t);

  int codeItem = 0;
  engine::Ref<engine::GameObject> progressBox;
  engine::Ref<engine::GameObject> textCost;
  engine::Ref<engine::GameObject> textNote;
  engine::Ref<engine::GameObject> textCoin;
  engine::Color colorError{1.0f, 0.0f, 0.0f, 1.0f};
  engine::Color originColorNote{1.0f, 1.0f, 1.0f, 1.0f};

  void OnCreate() override;
  void ButtonClick();
  void ShowError(const std::string& errorData);
  void ReturnValueTotal();
};
