/*
 * Turns box and sphere colliders into world-space shapes and keeps each collider in the
 * process-wide registry while it is enabled. bounds() reuses the shape kept by the physics world
 * and computes a new one when that is out of date. The body lookup is cached against a version
 * counter, so the parent search runs again only after the set of bodies has changed.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsRegistry.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

bool Bounds::Contains(const Vec3& p) const {
  const Vec3 d = glm::abs(p - center);
  return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

bool Bounds::Intersects(const Bounds& o) const {
  const Vec3 d = glm::abs(o.center - center);
  const Vec3 e = extents + o.extents;
  return d.x <= e.x && d.y <= e.y && d.z <= e.z;
}

Collider::~Collider() { physics_detail::RemoveCollider(this); }

void Collider::OnEnable() { physics_detail::AddCollider(this); }
void Collider::OnDisable() {
  physics_detail::RemoveCollider(this);
  // The world's destructor clears this pointer only on registered colliders, so one that leaves
  // the registry must drop it here.
  physics_ = nullptr;
}

Rigidbody* Collider::attachedRigidbody() const {
  const uint64_t v = physics_detail::BodyVersion();
  if (bodyVersion_ != v) {
    body_ = gameObject()->GetComponentInParent<Rigidbody>();
    bodyVersion_ = v;
  }
  return body_;
}

Bounds Collider::bounds() const {
  const ColliderShape* kept = physics_ ? physics_->FreshShape(this, entryIndex_) : nullptr;
  const ColliderShape s = kept ? *kept : ComputeShape();
  return {(s.lo + s.hi) * 0.5f, (s.hi - s.lo) * 0.5f};
}

namespace {
void BoxFromMatrix(const Mat4& m, const Vec3& center, const Vec3& size, ColliderShape& s) {
  s.kind = ColliderShape::kBox;
  s.center = Vec3(m * Vec4(center, 1.0f));
  const Vec3 c0(m[0]), c1(m[1]), c2(m[2]);
  s.half = 0.5f * glm::abs(size) * Vec3(glm::length(c0), glm::length(c1), glm::length(c2));
  Vec2 ux(c0.x, c0.z);
  float len = glm::length(ux);
  if (len < 1e-6f) {  // x axis points up or down: take the turn from z
    // Inverts the rule z = (-ux.y, ux.x): a z axis of (0, 1) gives ux = (1, 0).
    ux = Vec2(c2.z, -c2.x);
    len = glm::length(ux);
  }
  s.ux = len > 1e-6f ? ux / len : Vec2(1.0f, 0.0f);
  const float ax = std::abs(s.ux.x), az = std::abs(s.ux.y);
  // World box around the turned one: at a quarter turn, half sizes 2 and 1 in x and z become 1 and
  // 2.
  const Vec3 e(ax * s.half.x + az * s.half.z, s.half.y, az * s.half.x + ax * s.half.z);
  s.lo = s.center - e;
  s.hi = s.center + e;
}
}  // namespace

ColliderShape BoxCollider::ComputeShape() const {
  ColliderShape s;
  BoxFromMatrix(transform().localToWorldMatrix(), center, size, s);
  return s;
}

ColliderShape SphereCollider::ComputeShape() const {
  ColliderShape s;
  const Mat4& m = transform().localToWorldMatrix();
  s.kind = ColliderShape::kSphere;
  s.center = Vec3(m * Vec4(center, 1.0f));
  // Scale (1, 2, 3) turns a radius of 0.5 into 1.5.
  const float k = std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
  s.radius = std::abs(radius) * k;
  s.half = Vec3(s.radius);
  s.lo = s.center - Vec3(s.radius);
  s.hi = s.center + Vec3(s.radius);
  return s;
}

}  // namespace engine
