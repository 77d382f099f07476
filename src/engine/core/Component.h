#pragma once
// Base of every behaviour attached to a GameObject.
//
// Callbacks, all optional, in the order the world calls them:
//   OnCreate       once, when the object is first active (fields already set)
//   OnEnable       each time the component becomes active and enabled
//   OnStart        once, before its first OnFixedUpdate/OnUpdate/OnLateUpdate
//   OnFixedUpdate  every physics step (0.02 s unless set)
//   OnUpdate       every frame
//   OnLateUpdate   every frame, after delayed calls
//   OnDisable      when it stops being active and enabled
//   OnDestroy      when destroyed (only if OnCreate ran)
// Contacts and triggers are reported after each physics step.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <typeinfo>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Component;

// One point of a contact, in world space; normal points towards this body.
struct ContactPoint {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
};

// A contact reported to one side of a pair. `collider` is this side's
// collider component, `otherCollider` the other side's.
struct Collision {
  GameObject* other = nullptr;
  Component* collider = nullptr;
  Component* otherCollider = nullptr;
  Vec3 relativeVelocity{0.0f};
  int contactCount = 0;
  std::array<ContactPoint, 4> contacts{};
  const ContactPoint& GetContact(int i) const { return contacts[static_cast<size_t>(i)]; }
};

// Put in the public part of every component class.
#define ZEM_COMPONENT(T)                       \
 public:                                       \
  static constexpr const char* kTypeName = #T; \
  const ::engine::TypeInfo& Type() const override { return ::engine::TypeOf<T>(); }

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  virtual const TypeInfo& Type() const = 0;

  GameObject* gameObject() const { return owner_; }
  Transform& transform() const;
  World& world() const;

  bool enabled() const { return enabled_; }
  // Enabling or disabling runs OnEnable/OnDisable when the object is active.
  void SetEnabled(bool on);
  bool IsActiveAndEnabled() const;
  bool HasStarted() const { return started_; }

  template <class T>
  T* GetComponent() const;

  // Delayed calls by registered routine name (see TypeBuilder::Routine).
  // Times are seconds of scaled game time. An unknown name throws UsageError.
  void Invoke(std::string_view routine, float delay);
  void InvokeRepeating(std::string_view routine, float delay, float period);
  void CancelInvoke(std::string_view routine);
  void CancelInvoke();
  bool IsInvoking(std::string_view routine) const;
  bool IsInvoking() const;
  // Calls a registered routine now. Throws UsageError for an unknown name.
  void CallRoutine(std::string_view routine);
  // The routine named, or a UsageError naming the type and the routine.
  const RoutineInfo& RequireRoutine(std::string_view routine) const;

  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnFixedUpdate() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnContactBegin(const Collision&) {}
  virtual void OnContactEnd(const Collision&) {}
  virtual void OnTriggerBegin(Component* /*otherCollider*/) {}
  virtual void OnTriggerEnd(Component* /*otherCollider*/) {}

 private:
  friend class GameObject;
  friend class World;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;  // OnCreate ran
  bool started_ = false;  // OnStart ran
  bool live_ = false;     // counted active and enabled (OnEnable ran)
  bool startQueued_ = false;
  bool destroyQueued_ = false;
  std::array<int32_t, 3> listIndex_{-1, -1, -1};
};

// dynamic_cast<T*>(c), remembered per concrete class. A plain dynamic_cast
// compares type names along the class chain, and component lookups by type
// run thousands of times a frame; the answer for one class never changes
// (components use no virtual inheritance, so a T sits at a fixed offset).
template <class T>
T* ComponentCast(Component* c) {
  if (!c) return nullptr;
  struct Slot {
    const std::type_info* type;
    std::ptrdiff_t offset;
  };
  constexpr std::ptrdiff_t kNotT = PTRDIFF_MIN;
  constexpr size_t kSlots = 64;
  thread_local Slot slots[kSlots] = {};
  const std::type_info* key = &typeid(*c);
  size_t h = (reinterpret_cast<uintptr_t>(key) >> 4) & (kSlots - 1);
  for (size_t probe = 0; probe < kSlots; ++probe, h = (h + 1) & (kSlots - 1)) {
    Slot& s = slots[h];
    if (s.type == key) return s.offset == kNotT ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + s.offset);
    if (!s.type) {
      T* t = dynamic_cast<T*>(c);
      s.offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : kNotT;
      s.type = key;
      return t;
    }
  }
  return dynamic_cast<T*>(c);  // more classes than slots: still right, only slower
}

template <class T>
const T* ComponentCast(const Component* c) {
  return ComponentCast<T>(const_cast<Component*>(c));
}

}  // namespace engine
