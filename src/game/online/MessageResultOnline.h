#pragma once
// The race's result box over the result stage: its OKAY banks the run and
// goes back to the home screen. Opening it posts the race's counters.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/online/ScoreService.h"

class MessageResultOnline : public engine::Component {
  ZEM_COMPONENT(MessageResultOnline)
  static void Declare(engine::TypeBuilder<MessageResultOnline>& t);

  engine::Ref<engine::GameObject> textButton, textTitle, textResult;
  bool statusPost = false;

  void ShowMessageBox();
  void UpdateLanguages();
  void ButtonOkayClick();
  void CheckPost();

 private:
  score_service::Exchange post_;
};
