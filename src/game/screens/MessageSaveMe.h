#pragma once
// The save-me offer after a fatal crash: pay 2^timeSaveMe keys before the
// ring runs out to carry on with the same run; otherwise (or on a tap
// outside the box) the run ends, with the first-game-over bonus first when
// it has never been paid.
#include "engine/core/Component.h"
#include "game/base/Modules.h"

class MessageSaveMe : public engine::Component {
  ZEM_COMPONENT(MessageSaveMe)
  static void Declare(engine::TypeBuilder<MessageSaveMe>& t);

  GameObjectRef iconCooldown;  // the shrinking ring (a filled image)
  GameObjectRef textKey;       // the price
  GameObjectRef totalTextKey;  // the keys held
  int timeCooldown = 3;        // seconds the offer lasts
  bool mesShow = false;
  int totalTime = 0;  // physics steps
  int tunTime = 0;
  GameObjectRef butShareVideo;
  GameObjectRef textSaveMe, textButUpVideo;

  // Headless runs: pay at once whenever the keys allow, instead of letting
  // the offer run out.
  static inline bool payWhenKeysAllow = false;

  // The price of the next save-me of this run: 2^timeSaveMe keys.
  static int Price();

  void StartShowMessage();
  void ButtonSaveMeClick();
  void PanelOutsideClick();
  void ButtonShareVideoClick();  // shares the last recording (or switches the button off)
  void OnFixedUpdate() override;

 private:
  void EndRun();
};
