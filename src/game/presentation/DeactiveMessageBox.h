#pragma once
// On every dialog root: the routines its open and close animations call.
// The open clip plays the dialog sound at its start; the close clip ends by
// switching the dialog off, so a closing dialog stays on screen (and keeps
// the main screen's back key and taps away) until it has gone.
#include "engine/core/Component.h"

class DeactiveMessageBox : public engine::Component {
  ZEM_COMPONENT(DeactiveMessageBox)
  static void Declare(engine::TypeBuilder<DeactiveMessageBox>& t) {
    t.Routine("DeactiveBox", &DeactiveMessageBox::DeactiveBox);
    t.Routine("PlayAudioShow", &DeactiveMessageBox::PlayAudioShow);
  }
  void DeactiveBox();
  void PlayAudioShow();
};
