/*
 * Restarts a sparkle's particles together with its sound, and judges from the first child alone
 * whether it is still showing.
 */
#include "game/world/PlayParticle.h"

#include "engine/anim/ParticleEmitter.h"
#include "engine/core/GameObject.h"
#include "game/base/Modules.h"

bool PlayParticle::IsPlay() const {
  const engine::Transform& self = transform();
  if (self.childCount() == 0) return false;
  const engine::GameObject* first = self.GetChild(0)->gameObject();
  if (!first->activeInHierarchy()) return false;
  const auto* particles = first->GetComponent<engine::ParticleEmitter>();
  return particles && particles->IsAlive();
}

void PlayParticle::Play(bool isCoins) {
  // Switched on first, because IsPlay reports false while the first child is inactive in the
  // hierarchy.
  gameObject()->SetActive(true);
  Modules::PlayAudioClipFree(audioPlay, isCoins);
  const engine::Transform& self = transform();
  for (int i = 0; i < self.childCount(); ++i) engine::RestartParticles(self.GetChild(i)->gameObject());
}
