#pragma once
// The home screen's free-keys dialog: a key for a video every 15 s of wait.
#include "game/screens/CooldownDialog.h"

class CooldownKey : public CooldownDialog {
  ZEM_COMPONENT(CooldownKey)
  static void Declare(engine::TypeBuilder<CooldownKey>& t) { DeclareBase(t); }
  CooldownKey() : CooldownDialog("GetKey", "Key", "menuGetKeys", "menuNoteKeys") {}
};
