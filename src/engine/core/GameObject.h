#pragma once
// Scene objects: name, tag, layer, own and in-hierarchy active flags, a
// transform and an ordered list of components. Objects are created, copied
// and destroyed through their World, which owns them.
//
// Sections: Transform | GameObject | inline component lookups.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class World;

// Position, rotation and scale relative to the parent, and the tree links.
// The world matrix is cached and recomputed after a change up the tree.
class Transform {
 public:
  GameObject* gameObject() const { return owner_; }

  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vec3& p);
  Quat localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quat& q);
  Vec3 localEulerAngles() const { return EulerFromQuat(localRotation_); }
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(QuatFromEuler(degrees)); }
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(const Vec3& s);

  // World-space position, rotation and Euler degrees.
  Vec3 position() const;
  void SetPosition(const Vec3& p);
  Quat rotation() const;
  void SetRotation(const Quat& q);
  Vec3 eulerAngles() const { return EulerFromQuat(rotation()); }
  void SetEulerAngles(const Vec3& degrees) { SetRotation(QuatFromEuler(degrees)); }
  // Product of the scales up the tree (exact without shear).
  Vec3 lossyScale() const;

  Vec3 forward() const { return rotation() * kVecForward; }
  Vec3 right() const { return rotation() * kVecRight; }
  Vec3 up() const { return rotation() * kVecUp; }

  // Moves by a world-space offset.
  void Translate(const Vec3& worldOffset) { SetPosition(position() + worldOffset); }
  // Rotates by Euler degrees about the object's own axes.
  void Rotate(const Vec3& degrees) { SetLocalRotation(localRotation_ * QuatFromEuler(degrees)); }
  // The same, by a turn already made with QuatFromEuler.
  void Rotate(const Quat& turn) { SetLocalRotation(localRotation_ * turn); }

  const Mat4& localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }
  Vec3 InverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }

  Transform* parent() const { return parent_; }
  // Re-parents; with worldPositionStays the world placement is kept, else
  // the local values are kept. nullptr makes it a root of its world.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_[static_cast<size_t>(i)]; }
  const std::vector<Transform*>& children() const { return children_; }
  // Makes room for n children now, so attaching them later allocates nothing.
  void ReserveChildren(int n) { children_.reserve(static_cast<size_t>(std::max(n, 0))); }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  // A direct child by name, or a path of names separated by "/".
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* ancestor) const;

  // Grows whenever any transform on this thread moves, turns, scales or is
  // re-parented, so a cache of world placements can tell it is still good.
  static uint64_t ChangeCount() { return changes_; }
  // Changes whenever this transform's own position, rotation, scale or parent
  // is set (to any value), never when only an ancestor moves.
  uint64_t LocalStamp() const { return localStamp_; }
  // Changes whenever the turn or scale of this transform or of one above it
  // is set, or one of them gets a new parent: when its world axes may change.
  uint64_t AxesStamp() const;

 private:
  friend class GameObject;
  friend class World;
  void MarkDirty();
  static thread_local inline uint64_t changes_ = 0;
  static thread_local inline uint64_t stamps_ = 0;
  uint64_t localStamp_ = 0, turnStamp_ = 0;
  GameObject* owner_ = nullptr;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0.0f};
  Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale_{1.0f};
  mutable Mat4 world_{1.0f};
  mutable bool dirty_ = true;
};

class GameObject : public Object {
 public:
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  World& world() const { return *world_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Activation runs OnCreate/OnEnable below it, deactivation OnDisable.
  void SetActive(bool on);
  // True for template objects and everything below them: never active.
  bool IsTemplate() const { return isTemplate_; }
  bool IsDestroyQueued() const { return destroyQueued_; }

  // Layer by name (see Layers); a new name is defined on first use.
  void SetLayerByName(std::string_view layerName);
  bool CompareTag(std::string_view t) const { return tag == t; }

  template <class T>
  T* AddComponent() {
    return static_cast<T*>(AddComponent(TypeOf<T>()));
  }
  Component* AddComponent(const TypeInfo& type);
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  // Calls fn(T*) for what GetComponentsInChildren would collect, in the same
  // order, without a list. fn must not add or remove objects or components
  // below this one.
  template <class T, class Fn>
  void ForEachComponentInChildren(Fn&& fn, bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<Component*>& Components() const { return components_; }

  // Calls the named routine on every component that has it. A name that no
  // component here knows throws UsageError.
  void SendMessage(std::string_view routine);

  // First descendant with the name, depth first, children in order; the
  // object itself is not tested.
  GameObject* FindDescendant(std::string_view childName) const;

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  explicit GameObject(World* world, std::string objectName);
  void RefreshActive(bool lifecycle);

  World* world_;
  Transform transform_;
  std::vector<Component*> components_;  // owned
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool isTemplate_ = false;
  bool destroyQueued_ = false;
  bool persistent_ = false;  // survives World::ClearScene
};

template <class T>
T* GameObject::GetComponent() const {
  for (Component* c : components_)
    if (auto* t = ComponentCast<T>(c)) return t;
  return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (includeInactive || activeInHierarchy_)
    if (T* t = GetComponent<T>()) return t;
  for (Transform* child : transform_.children())
    if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return;
  for (Component* c : components_)
    if (auto* t = ComponentCast<T>(c)) out.push_back(t);
  for (Transform* child : transform_.children()) child->gameObject()->GetComponentsInChildren<T>(out, includeInactive);
}

template <class T, class Fn>
void GameObject::ForEachComponentInChildren(Fn&& fn, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return;
  for (Component* c : components_)
    if (auto* t = ComponentCast<T>(c)) fn(t);
  for (Transform* child : transform_.children())
    child->gameObject()->ForEachComponentInChildren<T>(fn, includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (T* c = t->gameObject()->GetComponent<T>()) return c;
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}

inline Transform& Component::transform() const { return owner_->transform(); }
inline World& Component::world() const { return owner_->world(); }

}  // namespace engine
