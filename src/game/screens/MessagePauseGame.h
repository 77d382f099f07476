#pragma once
// The pause dialog of a running game. Opening it freezes the game (time
// scale 0: physics, run clips and delayed calls stand still); resume closes
// it and counts 3, 2, 1 before time runs again; home abandons the run
// without the game-over pages, keeping its coins and a better score.
#include <cstdint>

#include "engine/core/Component.h"
#include "game/base/Modules.h"

class MessagePauseGame : public engine::Component {
  ZEM_COMPONENT(MessagePauseGame)
  static void Declare(engine::TypeBuilder<MessagePauseGame>& t);

  GameObjectRef countTimeResume;  // the countdown box (MessageTimeCount)
  GameObjectRef effectCount;      // the counting number's template
  GameObjectRef butShareVideo;
  GameObjectRef textSetting, textGoHome, textButUpVideo;
  GameObjectRef settingBox;  // opened over the pause by its settings button

  void ShowMessageBox();
  void UpdateLanguages();
  void ButtonCloseClick();
  void ButtonHomeClick();
  void ButtonSettingClick();
  void ButtonShareVideoClick();  // shares the last recording (or switches the button off)

  void OnEnable() override;
  void OnLateUpdate() override;

 private:
  int64_t openedFrame_ = -1;
  bool closing_ = false;  // resume pressed; the close clip still plays
};
