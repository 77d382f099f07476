/*
 * Keeps the process-wide lists of colliders and bodies, each with a version counter, and applies
 * pushes to a body. Enabling a body lists it; disabling or destroying it takes it out. Readers can
 * compare a version with the one they last saw instead of comparing lists, which hold plain
 * pointers and own nothing.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsRegistry.h"

namespace engine {

namespace physics_detail {
namespace {
std::vector<Collider*>& ColliderList() {
  // Built on the first call, so registration works even during static initialisation.
  static std::vector<Collider*> v;
  return v;
}
std::vector<Rigidbody*>& BodyList() {
  static std::vector<Rigidbody*> v;
  return v;
}
uint64_t gColliderVersion = 1, gBodyVersion = 1;
}  // namespace

void AddCollider(Collider* c) {
  auto& v = ColliderList();
  if (std::find(v.begin(), v.end(), c) != v.end()) return;
  v.push_back(c);
  ++gColliderVersion;
}
void RemoveCollider(Collider* c) {
  auto& v = ColliderList();
  auto it = std::find(v.begin(), v.end(), c);
  if (it == v.end()) return;
  v.erase(it);
  ++gColliderVersion;
}
const std::vector<Collider*>& Colliders() { return ColliderList(); }
void ReserveColliders(size_t n) { ColliderList().reserve(n); }
uint64_t ColliderVersion() { return gColliderVersion; }

void AddBody(Rigidbody* b) {
  auto& v = BodyList();
  if (std::find(v.begin(), v.end(), b) == v.end()) v.push_back(b);
  // Raised even when the body was already listed, unlike in AddCollider.
  ++gBodyVersion;
  ++gColliderVersion;  // colliders change between static and moving
}
void RemoveBody(Rigidbody* b) {
  auto& v = BodyList();
  auto it = std::find(v.begin(), v.end(), b);
  // The destructor may come after OnDisable; that second call ends here with both versions
  // unchanged.
  if (it == v.end()) return;
  v.erase(it);
  ++gBodyVersion;
  ++gColliderVersion;
}
const std::vector<Rigidbody*>& Bodies() { return BodyList(); }
uint64_t BodyVersion() { return gBodyVersion; }
}  // namespace physics_detail

const std::vector<std::string>* EnumNames<ForceMode>::Get() {
  static const std::vector<std::string> n = {"Force", "Acceleration", "Impulse", "VelocityChange"};
  return &n;
}

Rigidbody::~Rigidbody() { physics_detail::RemoveBody(this); }
void Rigidbody::OnEnable() { physics_detail::AddBody(this); }
void Rigidbody::OnDisable() { physics_detail::RemoveBody(this); }

void Rigidbody::AddForce(const Vec3& f, ForceMode mode) {
  if (isKinematic) return;
  // Zero or negative mass counts as 1, so the divisions below never divide by zero.
  const float m = mass > 0.0f ? mass : 1.0f;
  switch (mode) {
    case ForceMode::Force:
      // With mass 2, a force of 10 adds 5 to accel_, which waits for the step; an Impulse of 10
      // adds 5 to velocity at once.
      accel_ += f / m;
      break;
    case ForceMode::Acceleration:
      accel_ += f;
      break;
    case ForceMode::Impulse:
      velocity += f / m;
      break;
    case ForceMode::VelocityChange:
      velocity += f;
      break;
  }
  sleeping_ = false;
}

void Rigidbody::Sleep() {
  sleeping_ = true;
  velocity = Vec3(0.0f);
  angularVelocity = Vec3(0.0f);
}

Vec3 Rigidbody::position() const { return transform().position(); }
void Rigidbody::MovePosition(const Vec3& p) { transform().SetPosition(p); }

}  // namespace engine
