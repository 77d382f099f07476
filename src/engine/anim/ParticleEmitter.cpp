/*
 * Simulates particles on the CPU in one vector. Playing resets the emission clock and fires the
 * burst; each Advance ages, moves and recolours the living, drops the dead, and then turns elapsed
 * time into new particles, so a newborn first moves on the next step. Every spawn goes through
 * EmitOne, which holds the cap and draws from the emitter's own generator, so the number and order
 * of draws decide how an effect looks.
 */
#include "engine/anim/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"

namespace engine {

void ParticleEmitter::OnCreate() {
  // The generator would stay at zero for good if it started there. The seed touches only the low
  // 32 bits, so the constant's upper half keeps the state non-zero for any seed, negative ones
  // included.
  rng_ = 0x9e3779b97f4a7c15ull ^ static_cast<uint64_t>(static_cast<uint32_t>(seed));
  Reserve();
}

void ParticleEmitter::OnEnable() {
  Animated::OnEnable();
  if (playOnAwake) Play();
}

float ParticleEmitter::Random01() {
  // xorshift64*: small, fast and the same on every machine.
  rng_ ^= rng_ >> 12;
  rng_ ^= rng_ << 25;
  rng_ ^= rng_ >> 27;
  // The top 24 bits fit a float exactly, so the result lies in 0 to 1 with 1 itself excluded.
  return static_cast<float>((rng_ * 0x2545F4914F6CDD1Dull) >> 40) / static_cast<float>(1u << 24);
}

void ParticleEmitter::Play() {
  emitting_ = true;
  playTime_ = 0.0f;
  emitDebt_ = 0.0f;
  Emit(burst);
}

void ParticleEmitter::Stop(bool clear) {
  emitting_ = false;
  if (clear) particles_.clear();
}

void ParticleEmitter::Emit(int n) {
  for (int i = 0; i < n; ++i) EmitOne();
}

void ParticleEmitter::EmitOne() {
  // Returns before any draw, so a refused particle leaves the random sequence where it was.
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  Particle p;
  p.lifetime = lifetime.x + (lifetime.y - lifetime.x) * Random01();
  const float sp = speed.x + (speed.y - speed.x) * Random01();
  // A direction in the cone around up: uniform in angle, not in area, which
  // bunches particles towards the axis as small effects want.
  const float tilt = glm::radians(spread) * Random01();
  const float turn = 6.2831853f * Random01();
  Vec3 dir(std::sin(tilt) * std::cos(turn), std::cos(tilt), std::sin(tilt) * std::sin(turn));
  Vec3 offset(0.0f);
  if (radius > 0.0f) offset = Vec3(Random01() * 2 - 1, Random01() * 2 - 1, Random01() * 2 - 1) * radius;
  if (worldSpace) {
    const Transform& t = transform();
    p.position = t.position() + t.rotation() * offset;
    p.velocity = t.rotation() * dir * sp;
  } else {
    p.position = offset;
    p.velocity = dir * sp;
  }
  p.size = startSize;
  p.color = startColor;
  particles_.push_back(p);
}

Vec3 ParticleEmitter::WorldPosition(const Particle& p) const {
  return worldSpace ? p.position : transform().TransformPoint(p.position);
}

void ParticleEmitter::Advance(float dt) {
  if (dt <= 0.0f) return;
  // Age and move; the dead leave without reordering the living.
  const Vec3 fall(0.0f, -9.81f * gravity, 0.0f);
  size_t keep = 0;
  for (size_t i = 0; i < particles_.size(); ++i) {
    Particle p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    p.velocity += fall * dt;
    p.position += p.velocity * dt;
    const float f = p.lifetime > 0.0f ? p.age / p.lifetime : 1.0f;
    p.size = startSize + (endSize - startSize) * f;
    p.color = startColor + (endColor - startColor) * f;
    particles_[keep++] = p;
  }
  particles_.resize(keep);
  if (!emitting_) return;
  playTime_ += dt;
  if (playTime_ >= duration) {
    if (looping && duration > 0.0f) {
      // A step longer than several cycles still fires one burst: with duration 1, a play time of
      // 2.5 becomes 0.5.
      playTime_ = std::fmod(playTime_, duration);
      Emit(burst);
    } else {
      emitting_ = false;
    }
  }
  if (emitting_ || playTime_ < duration) {
    // Carries the fraction between steps: rate 10 at 1/60 s adds about 0.167, so roughly every
    // sixth step emits one. Particles refused by the cap are paid off too, not made up later.
    emitDebt_ += rate * dt;
    const int n = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(n);
    Emit(n);
  }
}

void RestartParticles(GameObject* effect) {
  if (!effect) return;
  effect->SetActive(true);
  effect->ForEachComponentInChildren<ParticleEmitter>(
      [](ParticleEmitter* e) {
        // Clearing comes after activation, so a burst that enabling may have fired is not doubled
        // by Play.
        e->Stop(true);
        e->Play();
      },
      true);
}

void PrepareAnimated(GameObject& root) {
  root.ForEachComponentInChildren<Animator>([](Animator* a) { a->Prepare(); }, true);
  root.ForEachComponentInChildren<ParticleEmitter>([](ParticleEmitter* e) { e->Reserve(); }, true);
}

}  // namespace engine
