/*
 * Chooses and plays the effect's sound at creation, then schedules the object's removal.
 */
#include "game/world/DestroyParticle.h"

#include "engine/anim/ParticleEmitter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/base/Modules.h"

void DestroyParticle::OnCreate() {
  if (!listSound.empty())
    sound = listSound[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(listSound.size())))];
  Modules::PlayAudioClipFree(sound, sound == "EatCoin");
  if (timeMore < 0.0f) return;
  const auto* particles = gameObject()->GetComponent<engine::ParticleEmitter>();
  // Its last particles fade out before it goes.
  const float particlesLast = particles ? particles->duration + particles->lifetime.y : 0.0f;
  // A duration of 1, a lifetime.y of 0.5 and a timeMore of 2 remove it after 3.5 seconds.
  world().Destroy(gameObject(), timeMore + particlesLast);
}
