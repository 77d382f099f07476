#pragma once
// A page or dialog whose content is still to be built: it
// opens empty and its close button works. A page closes back to the home
// screen (as a page's home button does); a dialog fires "TriClose". The pause
// dialog's stand-in also lets time run again, since it has no resume count.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class PlaceholderScreen : public engine::Component {
  ZEM_COMPONENT(PlaceholderScreen)
  static void Declare(engine::TypeBuilder<PlaceholderScreen>& t) {
    t.Field("isPage", &PlaceholderScreen::isPage);
    t.Field("resumeTime", &PlaceholderScreen::resumeTime);
    t.Field("title", &PlaceholderScreen::title);
    t.Field("titleLabel", &PlaceholderScreen::titleLabel);
    t.Routine("ButtonCloseClick", &PlaceholderScreen::ButtonCloseClick);
  }
  bool isPage = false;
  bool resumeTime = false;
  std::string title;  // text name of the caption, shown in titleLabel
  engine::Ref<engine::GameObject> titleLabel;

  void ButtonCloseClick();
  void OnEnable() override;
  void OnLateUpdate() override;

 private:
  int64_t openedFrame_ = -1;
};
