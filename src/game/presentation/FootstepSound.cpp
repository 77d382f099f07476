/*
 * Runs a countdown between step sounds while the hero is on its feet, and resets it to zero in any
 * other state. The countdown is drained by game speed, so no separate interval is kept for faster
 * runs.
 */
#include "game/presentation/FootstepSound.h"

#include "engine/core/Time.h"
#include "game/hero/HeroController.h"

void FootstepSound::OnUpdate() {
  engine::GameObject* o = Modules::mainCharacter.Get();
  const HeroController* hero = o ? o->GetComponent<HeroController>() : nullptr;
  const bool onFeet = hero && Modules::statusGame == StatusGame::play && hero->statusHero == StatusHero::run &&
                      hero->doneJumpHero && !hero->isDown && !Modules::useSkis && !Modules::useRocket &&
                      !Modules::useCable && !Modules::useBonus;
  if (!onFeet) {
    untilNext_ = 0.0f;  // the first stride after landing sounds at once
    return;
  }
  // At a combined speed of 2, a 0.3 stride lasts 0.15 seconds.
  untilNext_ -= engine::Time::deltaTime() * Modules::speedGame * Modules::speedAddMoreUse;
  if (untilNext_ > 0.0f) return;
  // Adding keeps the overshoot: -0.02 becomes 0.28, so the rhythm does not drift.
  untilNext_ += strideSeconds;
  // After a frame longer than a stride the backlog is dropped, not played as a burst.
  if (untilNext_ < 0.0f) untilNext_ = strideSeconds;
  Modules::PlayAudioClipFree(clip, false);
}
