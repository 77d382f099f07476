#pragma once
// A moving body. Dynamic bodies fall with gravity, keep their velocity and
// are pushed out of what they run into; kinematic bodies move only where
// their transform is set and push dynamic bodies. Bodies do not turn: the
// hero and everything it meets keep their rotation, so no angular motion is
// simulated (angularVelocity is kept for code that clears it).
#include <vector>

#include "engine/core/Component.h"

namespace engine {

enum class ForceMode {
  Force,           // mass-scaled acceleration over the step: N
  Acceleration,    // acceleration over the step: units/s^2
  Impulse,         // mass-scaled velocity change at once: N*s
  VelocityChange,  // velocity change at once: units/s
};
template <>
struct EnumNames<ForceMode> {
  static const std::vector<std::string>* Get();
};

class Rigidbody : public Component {
  ZEM_COMPONENT(Rigidbody)
  static void Declare(TypeBuilder<Rigidbody>& t) {
    t.Field("mass", &Rigidbody::mass);
    t.Field("useGravity", &Rigidbody::useGravity);
    t.Field("isKinematic", &Rigidbody::isKinematic);
    t.Field("drag", &Rigidbody::drag);
    t.Field("interpolate", &Rigidbody::interpolate);
    t.Field("velocity", &Rigidbody::velocity);
  }
  ~Rigidbody() override;

  float mass = 1.0f;
  bool useGravity = true;
  // Switchable at any time; a body turned kinematic keeps its velocity value
  // but stops moving by it until it is dynamic again.
  bool isKinematic = false;
  float drag = 0.0f;         // velocity loss per second, as a fraction
  bool interpolate = false;  // a drawing hint only; the simulation ignores it
  Vec3 velocity{0.0f};       // units per second
  Vec3 angularVelocity{0.0f};

  // Adds a push. Force and Acceleration act over the next step; Impulse and
  // VelocityChange change the velocity now. Wakes the body. Ignored while
  // kinematic, as a kinematic body has no velocity of its own.
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void Sleep();
  void WakeUp() { sleeping_ = false; }
  bool IsSleeping() const { return sleeping_; }
  bool IsDynamic() const { return !isKinematic; }
  void SetKinematic(bool on) { isKinematic = on; }
  // World position of the body's object.
  Vec3 position() const;
  void MovePosition(const Vec3& p);

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  Vec3 accel_{0.0f};  // accumulated Force/Acceleration for the next step
  Vec3 moved_{0.0f};  // displacement of this step, for telling where a hit came from
  Vec3 preSolveVelocity_{0.0f};
  bool sleeping_ = false;
};

}  // namespace engine
