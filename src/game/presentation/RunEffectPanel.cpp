/*
 * Runs a panel's open and hide cycle: OnEnable arms it, the first OnUpdate fires TriOpen and sets
 * the deadline, and a later OnUpdate deactivates the object. With startOpen false no deadline is
 * set, so the panel does not hide itself.
 */
#include "game/presentation/RunEffectPanel.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

void RunEffectPanel::Declare(engine::TypeBuilder<RunEffectPanel>& t) {
  t.Field("startOpen", &RunEffectPanel::startOpen).Field("timeRun", &RunEffectPanel::timeRun);
  t.Routine("CallClose", &RunEffectPanel::CallClose);
}

void RunEffectPanel::OnEnable() {
  openPending_ = startOpen;
  hideAt_ = -1.0;
}

void RunEffectPanel::OnUpdate() {
  const double now = world().time().time;
  if (openPending_) {
    openPending_ = false;
    if (auto* animator = GetComponent<engine::Animator>()) animator->SetTrigger("TriOpen");
    hideAt_ = now + timeRun;
    return;
  }
  if (hideAt_ >= 0.0 && now + 1e-9 >= hideAt_) {
    hideAt_ = -1.0;
    gameObject()->SetActive(false);
  }
}

// Leaves hideAt_ alone, so the object stays active until the deadline set at opening.
void RunEffectPanel::CallClose() {
  if (auto* animator = GetComponent<engine::Animator>()) animator->SetTrigger("TriClose");
}
