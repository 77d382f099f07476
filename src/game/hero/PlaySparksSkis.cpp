/*
 * Restarts one side's particles on request and, on each fixed step, shows the carried board only
 * while no active object hangs directly on the bone and the player owns at least one board.
 */
#include "game/hero/PlaySparksSkis.h"

#include <vector>

#include "engine/anim/ParticleEmitter.h"
#include "game/base/Modules.h"

using engine::GameObject;

void PlaySparksSkis::Declare(engine::TypeBuilder<PlaySparksSkis>& t) {
  t.Field("parLeft", &PlaySparksSkis::parLeft).Field("parRight", &PlaySparksSkis::parRight);
}

void PlaySparksSkis::PlayParticle(bool leftSide) { engine::RestartParticles((leftSide ? parLeft : parRight).Get()); }

void CheckUseSkis::Declare(engine::TypeBuilder<CheckUseSkis>& t) {
  t.Field("boneControllSkis", &CheckUseSkis::boneControllSkis).Field("meshShowSkis", &CheckUseSkis::meshShowSkis);
}

void CheckUseSkis::OnFixedUpdate() {
  GameObject* mesh = meshShowSkis.Get();
  if (!mesh) return;
  bool attached = false;
  // Without a bone nothing counts as attached, so the number of owned boards alone decides.
  if (GameObject* bone = boneControllSkis.Get())
    for (engine::Transform* c : bone->transform().children()) attached = attached || c->gameObject()->activeSelf();
  const bool show = !attached && Modules::totalSkis > 0;
  if (mesh->activeSelf() != show) mesh->SetActive(show);
}
