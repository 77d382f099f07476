#pragma once
// One entry of the language list: tapping it hands its language to the list
// dialog.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class ButtonLanguage : public engine::Component {
  ZEM_COMPONENT(ButtonLanguage)
  static void Declare(engine::TypeBuilder<ButtonLanguage>& t) {
    t.Field("indexLang", &ButtonLanguage::indexLang);
    t.Field("listLanguageBox", &ButtonLanguage::listLanguageBox);
    t.Routine("ClickButton", &ButtonLanguage::ClickButton);
  }
  int indexLang = 0;
  engine::Ref<engine::GameObject> listLanguageBox;

  void ClickButton();
};
