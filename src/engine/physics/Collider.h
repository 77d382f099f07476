#pragma once
// Collision shapes. A collider belongs to the nearest Rigidbody on its object
// or above it; without one it is static. Boxes follow their object's turn
// about the vertical axis (a tilt about x or z is not followed); their size
// follows the object's scale. Spheres take the largest scale axis.
//
// Sections: Bounds | Collider | BoxCollider | SphereCollider.
#include <cstdint>

#include "engine/core/Component.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;

// An axis-aligned world box.
struct Bounds {
  Vec3 center{0.0f};
  Vec3 extents{0.0f};  // half sizes
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.0f; }
  bool Contains(const Vec3& p) const;
  bool Intersects(const Bounds& o) const;
};

// The world-space shape of a collider as the last step or query saw it.
struct ColliderShape {
  enum Kind : uint8_t { kBox, kSphere } kind = kBox;
  Vec3 center{0.0f};
  Vec3 half{0.0f};      // box half sizes along (ux, y, uz)
  Vec2 ux{1.0f, 0.0f};  // box local x axis in the x-z plane (its z axis is (-ux.y, ux.x))
  float radius = 0.0f;
  Vec3 lo{0.0f}, hi{0.0f};  // world AABB
};

class Collider : public Component {
 public:
  static constexpr const char* kTypeName = "Collider";
  template <class B>
  static void DeclareBase(B& t) {
    t.Field("isTrigger", &Collider::isTrigger);
    t.Field("center", &Collider::center);
  }
  ~Collider() override;

  // A trigger reports enter and exit and never pushes.
  bool isTrigger = false;
  Vec3 center{0.0f};  // in the object's local space

  // The body this collider moves with; null when static.
  Rigidbody* attachedRigidbody() const;
  // World AABB for the current transform.
  Bounds bounds() const;
  // World shape for the current transform.
  virtual ColliderShape ComputeShape() const = 0;
  // The shape's own size fields (box size, sphere radius in x), so a cached
  // shape can tell it is out of date.
  virtual Vec3 LocalSize() const = 0;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  mutable Rigidbody* body_ = nullptr;
  mutable uint64_t bodyVersion_ = 0;
  int registryIndex_ = -1;
  // Where the physics world keeps this collider's shape, so bounds() can
  // reuse it while nothing moved.
  PhysicsWorld* physics_ = nullptr;
  uint32_t entryIndex_ = 0;
  // The center and size that world's shape was last computed from.
  Vec3 shapeCenter_{0.0f}, shapeSize_{0.0f};
};

class BoxCollider : public Collider {
  ZEM_COMPONENT(BoxCollider)
  static void Declare(TypeBuilder<BoxCollider>& t) {
    DeclareBase(t);
    t.Field("size", &BoxCollider::size);
  }
  Vec3 size{1.0f};  // local units before the object's scale
  ColliderShape ComputeShape() const override;
  Vec3 LocalSize() const override { return size; }
};

class SphereCollider : public Collider {
  ZEM_COMPONENT(SphereCollider)
  static void Declare(TypeBuilder<SphereCollider>& t) {
    DeclareBase(t);
    t.Field("radius", &SphereCollider::radius);
  }
  float radius = 0.5f;  // local units before the object's scale
  ColliderShape ComputeShape() const override;
  Vec3 LocalSize() const override { return Vec3(radius, 0.0f, 0.0f); }
};

}  // namespace engine
