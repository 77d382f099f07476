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
#include <string_view>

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
#define ZEM_COMPONENT(T)                                        \
 public:                                                        \
  static constexpr const char* kTypeName = #T;                  \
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
  bool created_ = false;   // OnCreate ran
  bool started_ = false;   // OnStart ran
  bool live_ = false;      // counted active and enabled (OnEnable ran)
  bool startQueued_ = false;
  bool destroyQueued_ = false;
  std::array<int32_t, 3> listIndex_{-1, -1, -1};
};

}  // namespace engine
