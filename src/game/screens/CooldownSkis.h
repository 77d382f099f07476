#pragma once
// The home screen's free-hoverboard dialog: hoverboards for a video once the
// wait has run.
#include "game/screens/CooldownDialog.h"

class CooldownSkis : public CooldownDialog {
  ZEM_COMPONENT(CooldownSkis)
  static void Declare(engine::TypeBuilder<CooldownSkis>& t) { DeclareBase(t); }
  CooldownSkis() : CooldownDialog("GetSkis", "Skis", "menuGetHoverboard", "menuNoteHoverboard") {}
};
