/*
 * Keeps a timer that renews itself: OnCreate sets the first pause, and PlayAnimation sets the next
 * one whether or not it fired. A hidden home page therefore skips plays without ending the chain.
 */
#include "game/presentation/CallAniRandom.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "game/base/Modules.h"

void CallAniRandom::Declare(engine::TypeBuilder<CallAniRandom>& t) {
  t.Field("myAnimator", &CallAniRandom::myAnimator)
      .Field("nameTrigger", &CallAniRandom::nameTrigger)
      .Field("timeRandom", &CallAniRandom::timeRandom);
  // Invoke finds the method by this name, so the two strings must match.
  t.Routine("PlayAnimation", &CallAniRandom::PlayAnimation);
}

void CallAniRandom::OnCreate() { ScheduleNext(); }

void CallAniRandom::ScheduleNext() { Invoke("PlayAnimation", engine::Random::Range(timeRandom.x, timeRandom.y)); }

void CallAniRandom::PlayAnimation() {
  const engine::Transform* parent = transform().parent();
  // A null home page counts as hidden.
  const engine::GameObject* home = Modules::containMainGame.Get();
  const bool shown = gameObject()->activeInHierarchy() && (!parent || parent->gameObject()->activeInHierarchy()) &&
                     home && home->activeInHierarchy();
  if (shown)
    if (auto* animator = myAnimator.Get()) animator->SetTrigger(nameTrigger);
  ScheduleNext();
}
