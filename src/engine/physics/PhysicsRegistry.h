#pragma once
// Live colliders and bodies of the process, kept by their components so the
// physics of each world finds them without walking the scene. Internal.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {
class Collider;
class Rigidbody;

namespace physics_detail {
void AddCollider(Collider* c);
void RemoveCollider(Collider* c);
const std::vector<Collider*>& Colliders();
// Room for `n` live colliders of the process in all.
void ReserveColliders(size_t n);
// Changes whenever a collider comes or goes.
uint64_t ColliderVersion();

void AddBody(Rigidbody* b);
void RemoveBody(Rigidbody* b);
const std::vector<Rigidbody*>& Bodies();
// Changes whenever a body comes or goes (colliders then look for theirs again).
uint64_t BodyVersion();
}  // namespace physics_detail
}  // namespace engine
