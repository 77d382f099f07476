/*
 * Keeps the tree of transforms and the objects that own them. Setters change local values and mark
 * the subtree dirty; world matrices are rebuilt only when read, parents first. Activity flows down
 * the same tree: SetActive and SetParent end in RefreshActive, which tells the world about
 * components whose object switched on or off and then visits the children.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Layers.h"
#include "engine/core/World.h"

namespace engine {

// ---- Transform ----------------------------------------------------------------

void Transform::MarkDirty() {
  ++changes_;
  // A clean node has clean ancestors, so a dirty node already has dirty
  // descendants and the walk can stop there.
  if (dirty_) return;
  dirty_ = true;
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  // turnStamp_ is left alone, so a pure move does not change AxesStamp, while rotation, scale and
  // a new parent do.
  localStamp_ = ++stamps_;
  MarkDirty();
}

void Transform::SetLocalRotation(const Quat& q) {
  localRotation_ = q;
  localStamp_ = turnStamp_ = ++stamps_;
  MarkDirty();
}

void Transform::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  localStamp_ = turnStamp_ = ++stamps_;
  MarkDirty();
}

const Mat4& Transform::localToWorldMatrix() const {
  if (dirty_) {
    Mat4 local = glm::mat4_cast(localRotation_);
    // Scaling the rotation's columns applies scale first, then rotation, then translation. With
    // scale 2 on x, no rotation and position (5,0,0), the local point (1,0,0) lands at (7,0,0).
    local[0] *= localScale_.x;
    local[1] *= localScale_.y;
    local[2] *= localScale_.z;
    local[3] = Vec4(localPosition_, 1.0f);
    // The parent call cleans every ancestor before this node is marked clean, which keeps the rule
    // MarkDirty's early return relies on.
    world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
    dirty_ = false;
  }
  return world_;
}

uint64_t Transform::AxesStamp() const {
  // Stamps only grow, so any change along the chain gives a new largest one.
  uint64_t stamp = 0;
  for (const Transform* t = this; t; t = t->parent_) stamp = std::max(stamp, t->turnStamp_);
  return stamp;
}

Vec3 Transform::position() const {
  if (!parent_) return localPosition_;
  if (!dirty_) return Vec3(world_[3]);
  // The parent's matrix alone gives the origin (the same sums as the full
  // product's last column); the own matrix waits until something needs it.
  return Vec3(parent_->localToWorldMatrix() * Vec4(localPosition_, 1.0f));
}

void Transform::SetPosition(const Vec3& p) {
  if (!parent_) {
    SetLocalPosition(p);
    return;
  }
  // Stored in the parent's space: under an unturned, unscaled parent at (10,0,0), a world position
  // of (12,0,0) is kept as (2,0,0).
  SetLocalPosition(parent_->InverseTransformPoint(p));
}

Quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void Transform::SetRotation(const Quat& q) { SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q); }

// Multiplies scales axis by axis and ignores rotations between levels, so it is exact only when
// those do not mix the axes.
Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

Vec3 Transform::TransformPoint(const Vec3& local) const { return Vec3(localToWorldMatrix() * Vec4(local, 1.0f)); }

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  return Vec3(glm::inverse(localToWorldMatrix()) * Vec4(world, 1.0f));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // The climb from the new parent runs before any link changes, so a refused call leaves the tree
  // as it was.
  for (Transform* p = newParent; p; p = p->parent_)
    if (p == this) throw UsageError("cannot parent " + owner_->name + " below itself");
  // The world pose must be read while the old parent is still linked.
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  const Vec3 worldScale = lossyScale();
  World& w = owner_->world();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::find(sib.begin(), sib.end(), this));
  } else {
    w.DetachRoot(owner_);
  }
  parent_ = newParent;
  localStamp_ = turnStamp_ = ++stamps_;
  if (parent_)
    parent_->children_.push_back(this);
  else
    w.AttachRoot(owner_);
  dirty_ = false;  // force MarkDirty to walk the subtree
  MarkDirty();
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    // Dividing by the new parent's scale undoes it: world scale 6 under a parent of scale 2 is
    // stored as 3.
    const Vec3 ps = parent_ ? parent_->lossyScale() : kVecOne;
    SetLocalScale(worldScale / ps);
  }
  owner_->isTemplate_ = parent_ ? parent_->owner_->isTemplate_ : false;
  owner_->RefreshActive(true);
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::find(sib.begin(), sib.end(), this));
  // Clamped after the removal, so with three siblings an index of 9 becomes 2, the last place.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
}

// Takes one name per slash: "arm/hand" finds the child "arm", then "hand" below it. The first
// child with a matching name is taken with no return to a later namesake, and an empty path gives
// this transform itself.
Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : at->children_)
      if (c->owner_->name == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(at);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* p = this; p; p = p->parent_)
    if (p == ancestor) return true;
  return false;
}

// ---- GameObject ---------------------------------------------------------------

GameObject::GameObject(World* world, std::string objectName) : name(std::move(objectName)), world_(world) {
  transform_.owner_ = this;
}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  RefreshActive(true);
}

void GameObject::RefreshActive(bool lifecycle) {
  const Transform* p = transform_.parent_;
  const bool want = activeSelf_ && !isTemplate_ && (!p || p->owner_->activeInHierarchy_);
  // Children depend on this object only through activeInHierarchy_, so if it is unchanged the
  // whole subtree can be skipped.
  if (want == activeInHierarchy_) return;
  // Set before the callbacks and the children's refresh, since both may read it.
  activeInHierarchy_ = want;
  const bool callbacks = lifecycle && !world_->InBatch();
  // Index loops: callbacks may add components or children, and a copy of
  // the lists would allocate on every pooled activation.
  if (want) {
    if (callbacks)
      for (size_t i = 0; i < components_.size(); ++i) world_->ActivateComponent(components_[i]);
  } else {
    // Unlike activation, this does not depend on `callbacks`: components are withdrawn even during
    // a batch.
    for (size_t i = 0; i < components_.size(); ++i) world_->DeactivateComponent(components_[i]);
  }
  for (size_t i = 0; i < transform_.children_.size(); ++i) transform_.children_[i]->owner_->RefreshActive(lifecycle);
}

void GameObject::SetLayerByName(std::string_view layerName) { layer = Layers::Define(layerName); }

Component* GameObject::AddComponent(const TypeInfo& type) {
  Component* c = type.Create();
  if (!c) throw UsageError("component type " + type.Name() + " cannot be created (abstract)");
  c->owner_ = this;
  components_.push_back(c);
  // On an inactive object the component waits until RefreshActive switches the object on.
  if (activeInHierarchy_ && !world_->InBatch()) world_->ActivateComponent(c);
  return c;
}

// Calls the routine on each component that has it, in the order they were added; it throws only
// when none does.
void GameObject::SendMessage(std::string_view routine) {
  bool any = false;
  for (size_t i = 0; i < components_.size(); ++i) {
    if (const RoutineInfo* r = components_[i]->Type().FindRoutine(routine)) {
      any = true;
      r->Call(components_[i]);
    }
  }
  if (!any) throw UsageError("no component of " + name + " has a routine named \"" + std::string(routine) + "\"");
}

// Depth first: a child's whole subtree is searched before its next sibling, so a deep match under
// the first child wins over a direct second child. This object's own name is not tested.
GameObject* GameObject::FindDescendant(std::string_view childName) const {
  for (Transform* c : transform_.children_) {
    if (c->owner_->name == childName) return c->owner_;
    if (GameObject* found = c->owner_->FindDescendant(childName)) return found;
  }
  return nullptr;
}

}  // namespace engine
