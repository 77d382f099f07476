#pragma once
// A one-shot animated panel: opens itself when first shown and removes
// itself timeRun seconds later; its own controls or clips close it early.
#include "engine/core/Component.h"

class RunEffectPanel : public engine::Component {
  ZEM_COMPONENT(RunEffectPanel)
  static void Declare(engine::TypeBuilder<RunEffectPanel>& t);

  bool startOpen = true;  // play the opening at creation
  float timeRun = 1.1f;   // seconds until the panel removes itself

  // Fires "TriClose" on the object's animator.
  void CallClose();
  // At its first frame rather than at creation: an animator beside it
  // starts over when it is enabled, which would drop the trigger.
  void OnStart() override;
};
