#pragma once
// A one-shot animated panel: opens itself each time it is shown and hides
// itself timeRun seconds later, so its owner shows it again instead of
// copying it (play frames allocate nothing); its own controls or clips close
// it early.
#include "engine/core/Component.h"

class RunEffectPanel : public engine::Component {
  ZEM_COMPONENT(RunEffectPanel)
  static void Declare(engine::TypeBuilder<RunEffectPanel>& t);

  bool startOpen = true;  // play the opening when shown
  float timeRun = 1.1f;   // seconds until the panel hides itself

  // Fires "TriClose" on the object's animator.
  void CallClose();
  void OnEnable() override;
  // The opening waits for the first frame after the panel is shown: an
  // animator beside it starts over when it is enabled, which would drop the
  // trigger. Its own clock, not a timed hide of the world: a hide still due
  // from an earlier showing would cut a later one short.
  void OnUpdate() override;

 private:
  bool openPending_ = false;
  double hideAt_ = -1.0;  // world time; negative while none is due
};
