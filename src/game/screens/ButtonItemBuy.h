#pragma once
// A booster button of the run screen, under `containButtonBuy`: the head
// start (a hoverbike flight from stock) or the score booster (+1 to the
// multiplier).
#include <string>

#include "engine/core/Component.h"

class ButtonItemBuy : public engine::Component {
  ZEM_COMPONENT(ButtonItemBuy)
  static void Declare(engine::TypeBuilder<ButtonItemBuy>& t);

  std::string codeItem;  // "headStart" or "scoreBooster"

  void ClickButton();
  // Pushes the other booster buttons down into the free row.
  void AddForeDown();
  void RemoveGuide();

 private:
  // The code, from the object's name when none was set.
  const std::string& Code() const;
  void UpdateNumber(int count);
};
