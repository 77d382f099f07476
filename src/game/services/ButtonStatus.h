#pragma once
// Gives a button its enabled or disabled look (the share-video buttons):
// pressable or not, with the background, text and icon colours of each.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/base/Modules.h"

class ButtonStatus : public engine::Component {
  ZEM_COMPONENT(ButtonStatus)
  static void Declare(engine::TypeBuilder<ButtonStatus>& t) {
    t.Field("myBackground", &ButtonStatus::myBackground)
        .Field("myText", &ButtonStatus::myText)
        .Field("myIcon", &ButtonStatus::myIcon)
        .Field("enableColorBackground", &ButtonStatus::enableColorBackground)
        .Field("disableColorBackground", &ButtonStatus::disableColorBackground)
        .Field("enableColorText", &ButtonStatus::enableColorText)
        .Field("disableColorText", &ButtonStatus::disableColorText);
    t.Routine("Enable", &ButtonStatus::Enable).Routine("Disable", &ButtonStatus::Disable);
  }
  GameObjectRef myBackground, myText, myIcon;  // the icon may be absent
  engine::Color enableColorBackground{0.16f, 0.5f, 0.73f, 1.0f};
  engine::Color disableColorBackground{0.35f, 0.38f, 0.42f, 1.0f};
  engine::Color enableColorText{1.0f, 1.0f, 1.0f, 1.0f};
  engine::Color disableColorText{0.65f, 0.67f, 0.7f, 1.0f};

  void Enable();
  void Disable();
  bool IsEnabledLook() const { return enabledLook_; }

 private:
  void Apply(bool on);
  bool enabledLook_ = true;
};
