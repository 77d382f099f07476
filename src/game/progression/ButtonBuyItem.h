#pragma once
// The buy button of one good. The price is the number on its price label,
// read back at each tap, so what is shown is what is charged. A refusal
// ("Not enough coin", "Maximum number") shows on the row's note line for
// 1.0 s, then the note goes back to its normal line.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

class ButtonBuyItem : public engine::Component {
  ZEM_COMPONENT(ButtonBuyItem)
  static void Declare(engine::TypeBuilder<ButtonBuyItem>& t);

  int codeItem = 2;
  engine::Ref<engine::GameObject> textCost;
  engine::Ref<engine::GameObject> textNote;
  engine::Ref<engine::GameObject> textCoin;
  engine::Color colorNotCoin{1.0f, 0.0f, 0.0f, 1.0f};
  engine::Color originColorNote{1.0f, 1.0f, 1.0f, 1.0f};

  void OnCreate() override;
  void ButtonClick();
  void ReturnValueTotal();

 private:
  void ShowRefusal(const std::string& textName);
};
