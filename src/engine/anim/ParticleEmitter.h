#pragma once
// A small particle emitter: particles leave the object's position in a cone
// around its up axis, fall by gravity, and grow or shrink and fade from
// their start to their end size and colour over their life. The renderer
// draws Particles() as camera-facing quads. Its random source is its own,
// seeded from `seed`, so effects never disturb the game's random draws and
// a replay looks the same.
#include <cstdint>
#include <vector>

#include "engine/anim/Animated.h"

namespace engine {

struct Particle {
  Vec3 position{0.0f};  // world space (or the emitter's local space, see worldSpace)
  Vec3 velocity{0.0f};
  float age = 0.0f;
  float lifetime = 1.0f;
  float size = 1.0f;
  Color color{1.0f};
};

class ParticleEmitter : public Animated {
  ZEM_COMPONENT(ParticleEmitter)
  static void Declare(TypeBuilder<ParticleEmitter>& t) {
    t.Field("playOnAwake", &ParticleEmitter::playOnAwake);
    t.Field("looping", &ParticleEmitter::looping);
    t.Field("duration", &ParticleEmitter::duration);
    t.Field("rate", &ParticleEmitter::rate);
    t.Field("burst", &ParticleEmitter::burst);
    t.Field("maxParticles", &ParticleEmitter::maxParticles);
    t.Field("lifetime", &ParticleEmitter::lifetime);
    t.Field("speed", &ParticleEmitter::speed);
    t.Field("spread", &ParticleEmitter::spread);
    t.Field("radius", &ParticleEmitter::radius);
    t.Field("startSize", &ParticleEmitter::startSize);
    t.Field("endSize", &ParticleEmitter::endSize);
    t.Field("startColor", &ParticleEmitter::startColor);
    t.Field("endColor", &ParticleEmitter::endColor);
    t.Field("gravity", &ParticleEmitter::gravity);
    t.Field("worldSpace", &ParticleEmitter::worldSpace);
    t.Field("texture", &ParticleEmitter::texture);
    t.Field("seed", &ParticleEmitter::seed);
    t.Field("unscaledTime", &ParticleEmitter::unscaledTime);
  }
  bool playOnAwake = false;
  bool looping = true;
  float duration = 1.0f;  // seconds of emission per play (looping: per cycle)
  float rate = 10.0f;     // particles per second while emitting
  int burst = 0;          // particles emitted at once when a play (or cycle) starts
  int maxParticles = 100;
  Vec2 lifetime{1.0f, 1.0f};  // seconds, drawn between x and y
  Vec2 speed{1.0f, 3.0f};     // units per second
  float spread = 25.0f;       // cone half-angle around up, degrees
  float radius = 0.0f;        // start points lie within this sphere
  float startSize = 0.3f, endSize = 0.1f;
  Color startColor{1.0f, 1.0f, 1.0f, 1.0f};
  Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
  float gravity = 0.0f;    // times 9.81 units/s^2 downwards
  bool worldSpace = true;  // false: particles move with the object
  std::string texture;     // picture name for the renderer; "" a soft dot
  int seed = 1;

  void Play();
  // Stops emitting; live particles finish their life (or vanish with clear).
  void Stop(bool clear = false);
  void Clear() { particles_.clear(); }
  // Emits n particles now, playing or not.
  void Emit(int n);
  bool IsEmitting() const { return emitting_; }
  // Emitting, or particles still alive.
  bool IsAlive() const { return emitting_ || !particles_.empty(); }
  const std::vector<Particle>& Particles() const { return particles_; }
  // A particle's position in world space either way.
  Vec3 WorldPosition(const Particle& p) const;

  void OnCreate() override;
  void OnEnable() override;
  void Advance(float seconds) override;

  // Room for every particle it may hold, taken now rather than at its first show.
  void Reserve() { particles_.reserve(static_cast<size_t>(maxParticles > 0 ? maxParticles : 0)); }

 private:
  float Random01();
  void EmitOne();
  std::vector<Particle> particles_;
  uint64_t rng_ = 1;
  float playTime_ = 0.0f;
  float emitDebt_ = 0.0f;
  bool emitting_ = false;
};

// Shows an effect object and restarts every emitter below it from empty,
// the way pickups and hits fire their sparkles. Null does nothing.
void RestartParticles(GameObject* effect);

// Takes, at load, what animators and emitters below `root` (shown or not)
// would otherwise take when first shown in play.
void PrepareAnimated(GameObject& root);

}  // namespace engine
