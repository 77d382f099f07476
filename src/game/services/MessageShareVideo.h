#pragma once
// The share dialog of the last recording: its thumbnail, where the file is
// and whether it is finished, and a button that opens its folder in the
// desktop's file manager, from where the player hands the file on. The game
// holds still while it is open (as behind a phone's share sheet), so the
// save-me ring does not run out behind it.
#include <string>

#include "engine/core/Component.h"
#include "game/base/Modules.h"

class MessageShareVideo : public engine::Component {
  ZEM_COMPONENT(MessageShareVideo)
  static void Declare(engine::TypeBuilder<MessageShareVideo>& t);

  GameObjectRef textTitle, imageThumbnail, textState, textPlace, textButOpen;

  // Opens the dialog on the last recording; `picture` names its thumbnail.
  void ShowVideo(const std::string& picture);
  void ButtonOpenFolderClick();
  void ButtonCloseClick();
  void UpdateLanguages();
  void OnUpdate() override;
  void OnLateUpdate() override;

  // What the state line says now (tests read it).
  const std::string& stateText() const { return stateKey_; }

 private:
  void Refresh();
  std::string picture_;
  std::string stateKey_;
  float heldTimeScale_ = 1.0f;
  bool holding_ = false;
  bool finished_ = false;
  int64_t openedFrame_ = -1;
  int framesToRefresh_ = 0;
};
