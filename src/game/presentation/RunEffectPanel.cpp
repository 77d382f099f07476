#include "game/presentation/RunEffectPanel.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

void RunEffectPanel::Declare(engine::TypeBuilder<RunEffectPanel>& t) {
  t.Field("startOpen", &RunEffectPanel::startOpen).Field("timeRun", &RunEffectPanel::timeRun);
  t.Routine("CallClose", &RunEffectPanel::CallClose);
}

void RunEffectPanel::OnStart() {
  if (!startOpen) return;
  if (auto* animator = GetComponent<engine::Animator>()) animator->SetTrigger("TriOpen");
  world().Destroy(gameObject(), timeRun);
}

void RunEffectPanel::CallClose() {
  if (auto* animator = GetComponent<engine::Animator>()) animator->SetTrigger("TriClose");
}
