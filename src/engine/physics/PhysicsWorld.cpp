#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsRegistry.h"

namespace engine {

namespace {

// Two shapes this close count as touching: a body resting on the ground is
// pushed out to exactly 0 each step and must keep its contact.
constexpr float kSkin = 0.005f;

std::vector<PhysicsWorld*>& Instances() {
  static std::vector<PhysicsWorld*> v;
  return v;
}

Vec3 Ux(const ColliderShape& s) { return {s.ux.x, 0.0f, s.ux.y}; }
Vec3 Uz(const ColliderShape& s) { return {-s.ux.y, 0.0f, s.ux.x}; }

float BoxRadius(const ColliderShape& s, const Vec3& axis) {
  return s.half.x * std::abs(glm::dot(Ux(s), axis)) + s.half.y * std::abs(axis.y) +
         s.half.z * std::abs(glm::dot(Uz(s), axis));
}

// Point in a box's own frame (x along ux, y up, z along uz) and back.
Vec3 ToBox(const ColliderShape& s, const Vec3& p) {
  const Vec3 d = p - s.center;
  return {glm::dot(d, Ux(s)), d.y, glm::dot(d, Uz(s))};
}
Vec3 FromBox(const ColliderShape& s, const Vec3& q) { return s.center + Ux(s) * q.x + Vec3(0, q.y, 0) + Uz(s) * q.z; }

// How A and B overlap: `normal` points from B towards A, `depth` > 0 means
// they overlap by that much along it. `motionA` is A's motion relative to B
// this step: a box that came from above is pushed up even when it sank past
// B's middle.
struct Overlap {
  Vec3 normal{0.0f, 1.0f, 0.0f};
  float depth = -std::numeric_limits<float>::infinity();
};

// Whether A overlapped B along an axis at the start of the step and its
// centre went past B's by the end.
bool CrossedFromOverlap(float dl, float dl0, float r) { return std::abs(dl0) < r && (dl >= 0.0f) != (dl0 >= 0.0f); }

Overlap BoxBox(const ColliderShape& a, const ColliderShape& b, const Vec3& motionA) {
  const Vec3 axes[5] = {{0, 1, 0}, Ux(b), Uz(b), Ux(a), Uz(a)};
  // A turned like B (the common case) needs only B's three axes.
  const int n = std::abs(a.ux.x * b.ux.y - a.ux.y * b.ux.x) < 1e-5f ? 3 : 5;
  const Vec3 d = a.center - b.center;
  const Vec3 d0 = d - motionA;
  constexpr float kInf = std::numeric_limits<float>::infinity();
  Overlap best, entered, kept;
  best.depth = kept.depth = kInf;
  // Over the step A moved by motionA: on each axis, the part of the step in
  // which the two overlap. A contact is where all of them meet, so a fast
  // move is caught even when A went through a thin box within the step.
  float lastEntry = -kInf, enter = 0.0f, exit = 1.0f;
  for (int i = 0; i < n; ++i) {
    const Vec3& L = axes[i];
    const float r = BoxRadius(a, L) + BoxRadius(b, L);
    const float dl = glm::dot(d, L);
    const float pen = r - std::abs(dl);
    if (pen < best.depth) best = {dl >= 0.0f ? L : -L, pen};
    const float dl0 = glm::dot(d0, L);
    const Vec3 fromStart = dl0 >= 0.0f ? L : -L;
    float t0 = -kInf, t1 = kInf;
    if (const float v = dl - dl0; std::abs(v) > 1e-9f) {
      const float ta = (-r - dl0) / v, tb = (r - dl0) / v;
      t0 = std::min(ta, tb);
      t1 = std::max(ta, tb);
    } else if (std::abs(dl0) >= r) {
      t0 = kInf;  // apart the whole step
    }
    enter = std::max(enter, t0);
    exit = std::min(exit, t1);
    // The axis on which A was still apart at the start and arrived last.
    if (t0 > lastEntry) {
      lastEntry = t0;
      entered = {fromStart, r - glm::dot(d, fromStart)};
    }
    // Overlapping from the start and past B's middle by the end (standing on
    // a thin floor and driven down hard): back out on the side it started.
    if (CrossedFromOverlap(dl, dl0, r)) {
      const float back = r - glm::dot(d, fromStart);
      if (back < kept.depth) kept = {fromStart, back};
    }
  }
  if (enter > exit) return best;  // they never met during the step
  if (lastEntry >= 0.0f) return entered;
  if (kept.depth < kInf) return kept;
  return best;
}

Overlap SphereBox(const ColliderShape& s, const ColliderShape& b) {
  const Vec3 q = ToBox(b, s.center);
  const Vec3 c = glm::clamp(q, -b.half, b.half);
  const Vec3 diff = q - c;
  const float dist = glm::length(diff);
  if (dist > 1e-6f) {
    const Vec3 nLocal = diff / dist;
    return {Ux(b) * nLocal.x + Vec3(0, nLocal.y, 0) + Uz(b) * nLocal.z, s.radius - dist};
  }
  // Centre inside the box: out through the nearest face.
  const Vec3 room = b.half - glm::abs(q);
  int axis = room.x < room.y ? (room.x < room.z ? 0 : 2) : (room.y < room.z ? 1 : 2);
  const float sign = q[axis] >= 0.0f ? 1.0f : -1.0f;
  const Vec3 dir = axis == 0 ? Ux(b) : axis == 1 ? Vec3(0, 1, 0) : Uz(b);
  return {dir * sign, s.radius + room[axis]};
}

Overlap SphereSphere(const ColliderShape& a, const ColliderShape& b) {
  const Vec3 d = a.center - b.center;
  const float len = glm::length(d);
  return {len > 1e-6f ? d / len : Vec3(0, 1, 0), a.radius + b.radius - len};
}

Overlap Test(const ColliderShape& a, const ColliderShape& b, const Vec3& motionA) {
  if (a.kind == ColliderShape::kBox && b.kind == ColliderShape::kBox) return BoxBox(a, b, motionA);
  if (a.kind == ColliderShape::kSphere && b.kind == ColliderShape::kSphere) return SphereSphere(a, b);
  if (a.kind == ColliderShape::kSphere) return SphereBox(a, b);
  Overlap o = SphereBox(b, a);
  o.normal = -o.normal;
  return o;
}

bool AabbOverlap(const ColliderShape& a, const ColliderShape& b, float margin) {
  return a.lo.x <= b.hi.x + margin && b.lo.x <= a.hi.x + margin && a.lo.y <= b.hi.y + margin &&
         b.lo.y <= a.hi.y + margin && a.lo.z <= b.hi.z + margin && b.lo.z <= a.hi.z + margin;
}

// Contact points of two boxes meeting along `n` (from B to A), in world
// space: the corners of their overlap on the contact plane, computed in the
// frame of the box whose face the normal is.
void BoxManifold(const ColliderShape& a, const ColliderShape& b, const Vec3& n, Collision& c) {
  const bool useA =
      std::abs(glm::dot(n, Ux(b))) < 0.999f && std::abs(n.y) < 0.999f && std::abs(glm::dot(n, Uz(b))) < 0.999f;
  const ColliderShape& ref = useA ? a : b;
  const ColliderShape& inc = useA ? b : a;
  // The other box's extent in the reference frame.
  const Vec3 ic = ToBox(ref, inc.center);
  const Vec3 ix = ToBox(ref, inc.center + Ux(inc)) - ic, iz = ToBox(ref, inc.center + Uz(inc)) - ic;
  const Vec3 ie(std::abs(ix.x) * inc.half.x + std::abs(iz.x) * inc.half.z, inc.half.y,
                std::abs(ix.z) * inc.half.x + std::abs(iz.z) * inc.half.z);
  const Vec3 nl = ToBox(ref, ref.center + n) - Vec3(0.0f);
  int axis = 0;
  for (int i = 1; i < 3; ++i)
    if (std::abs(nl[i]) > std::abs(nl[axis])) axis = i;
  const float towardsInc = ic[axis] >= 0.0f ? 1.0f : -1.0f;
  const float plane = 0.5f * (towardsInc * ref.half[axis] + (ic[axis] - towardsInc * ie[axis]));
  const int u = (axis + 1) % 3, v = (axis + 2) % 3;
  const float ulo = std::max(-ref.half[u], ic[u] - ie[u]), uhi = std::min(ref.half[u], ic[u] + ie[u]);
  const float vlo = std::max(-ref.half[v], ic[v] - ie[v]), vhi = std::min(ref.half[v], ic[v] + ie[v]);
  const float us[2] = {ulo, std::max(ulo, uhi)}, vs[2] = {vlo, std::max(vlo, vhi)};
  const int nu = us[1] - us[0] > 1e-5f ? 2 : 1, nv = vs[1] - vs[0] > 1e-5f ? 2 : 1;
  c.contactCount = 0;
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      Vec3 q;
      q[axis] = plane;
      q[u] = us[i];
      q[v] = vs[j];
      c.contacts[static_cast<size_t>(c.contactCount++)] = {FromBox(ref, q), n};
    }
}

void Manifold(const ColliderShape& a, const ColliderShape& b, const Overlap& o, Collision& c) {
  if (a.kind == ColliderShape::kBox && b.kind == ColliderShape::kBox) {
    BoxManifold(a, b, o.normal, c);
    return;
  }
  // With a sphere the contact is one point on the sphere's surface.
  c.contactCount = 1;
  const Vec3 p = a.kind == ColliderShape::kSphere ? a.center - o.normal * (a.radius - 0.5f * o.depth)
                                                  : b.center + o.normal * (b.radius - 0.5f * o.depth);
  c.contacts[0] = {p, o.normal};
}

bool RayShape(const ColliderShape& s, const Vec3& o, const Vec3& d, float maxDist, float& t, Vec3& normal) {
  if (s.kind == ColliderShape::kSphere) {
    const Vec3 m = o - s.center;
    const float b = glm::dot(m, d), c = glm::dot(m, m) - s.radius * s.radius;
    if (c <= 0.0f) return false;  // starts inside: not seen, as a ray from inside a body should not hit it
    const float disc = b * b - c;
    if (b > 0.0f || disc < 0.0f) return false;
    t = -b - std::sqrt(disc);
    if (t > maxDist) return false;
    normal = glm::normalize(o + d * t - s.center);
    return true;
  }
  const Vec3 lo = ToBox(s, o);
  const Vec3 ld(glm::dot(d, Ux(s)), d.y, glm::dot(d, Uz(s)));
  float tmin = -std::numeric_limits<float>::infinity(), tmax = std::numeric_limits<float>::infinity();
  int axis = -1;
  float sign = 0.0f;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(ld[i]) < 1e-12f) {
      if (std::abs(lo[i]) > s.half[i]) return false;
      continue;
    }
    float t1 = (-s.half[i] - lo[i]) / ld[i], t2 = (s.half[i] - lo[i]) / ld[i];
    float sg = -1.0f;
    if (t1 > t2) {
      std::swap(t1, t2);
      sg = 1.0f;
    }
    if (t1 > tmin) {
      tmin = t1;
      axis = i;
      sign = sg;
    }
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  if (axis < 0 || tmin < 0.0f || tmin > maxDist) return false;  // inside, or too far
  t = tmin;
  const Vec3 dir = axis == 0 ? Ux(s) : axis == 1 ? Vec3(0, 1, 0) : Uz(s);
  normal = dir * sign;
  return true;
}

}  // namespace

GameObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }

PhysicsWorld::PhysicsWorld(World& world) : world_(world) {
  world_.AddSystem(this);
  Instances().push_back(this);
}

PhysicsWorld::~PhysicsWorld() {
  // Every collider that points here is enabled, so it is in the registry.
  for (Collider* c : physics_detail::Colliders())
    if (c->physics_ == this) c->physics_ = nullptr;
  world_.RemoveSystem(this);
  auto& v = Instances();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

PhysicsWorld* PhysicsWorld::Of(const World& world) {
  for (PhysicsWorld* p : Instances())
    if (&p->world_ == &world) return p;
  return nullptr;
}

void PhysicsWorld::ReserveForAll() {
  // Every collider of the world's objects, hidden ones (pooled segments) too.
  size_t n = 0;
  for (GameObject* root : world_.Roots()) root->ForEachComponentInChildren<Collider>([&](Collider*) { ++n; }, true);
  n += 256;  // the hero's own, the worn items and panels set up at a run's start
  // The process-wide list of live ones holds other worlds' as well.
  physics_detail::ReserveColliders(physics_detail::Colliders().size() + n);
  for (auto* v : {&entries_, &previousEntries_}) v->reserve(n);
  live_.reserve(n);
  order_.reserve(n);
  loZ_.reserve(n);
  bodied_.reserve(n);
  special_.reserve(n);
  // Pairs and touches: far fewer than colliders touch at once.
  const size_t touching = std::max<size_t>(n / 4, 256);
  pairs_.reserve(touching);
  touches_.reserve(touching);
  previous_.reserve(touching);
  dynamics_.reserve(64);
}

void PhysicsWorld::GatherColliders() {
  SyncColliders();
  special_.clear();
  bodied_.clear();
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    e.kind = !e.body ? 0 : e.body->isKinematic ? 1 : 2;
    if (e.kind != 0) bodied_.push_back(i);
    if (e.kind == 2 || e.collider->isTrigger) special_.push_back(i);
  }
}

void PhysicsWorld::SyncColliders() {
  if (seenRegistry_ != physics_detail::ColliderVersion()) {
    seenRegistry_ = physics_detail::ColliderVersion();
    seenBodies_ = 0;
    live_.clear();
    for (Collider* c : physics_detail::Colliders())
      if (&c->world() == &world_ && c->IsActiveAndEnabled()) live_.push_back({c->InstanceId(), c});
    std::sort(live_.begin(), live_.end(), [](const LiveCollider& a, const LiveCollider& b) { return a.id < b.id; });
    // The list changes every few frames (a coin taken, a segment shown); the
    // colliders that stayed keep their cached shapes. Both lists are in id
    // order, and an id is never reused, so one walk pairs them.
    previousEntries_.swap(entries_);
    entries_.resize(live_.size());
    size_t j = 0;
    for (size_t i = 0; i < live_.size(); ++i) {
      while (j < previousEntries_.size() && previousEntries_[j].id < live_[i].id) ++j;
      Entry& e = entries_[i];
      if (j < previousEntries_.size() && previousEntries_[j].id == live_[i].id) {
        e = previousEntries_[j];
      } else {
        e = Entry();
        e.collider = live_[i].collider;
        e.transform = &e.collider->transform();
        e.id = live_[i].id;
      }
    }
    for (uint32_t i = 0; i < entries_.size(); ++i) {
      entries_[i].collider->physics_ = this;
      entries_[i].collider->entryIndex_ = i;
    }
    order_.resize(entries_.size());
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = {0.0f, static_cast<uint32_t>(i)};
    resort_ = true;
  }
  if (seenBodies_ != physics_detail::BodyVersion()) {
    seenBodies_ = physics_detail::BodyVersion();
    for (Entry& e : entries_) e.body = e.collider->attachedRigidbody();
  }
}

// Inlined into the loop of RefreshShapes: it runs for every collider every step.
[[gnu::always_inline]] inline void PhysicsWorld::RefreshShape(Entry& e, ParentCache& pc) {
  const Transform& t = *e.transform;
  const Transform* parent = t.parent();
  // Siblings sit next to each other in creation order: read their parent once.
  if (parent != pc.parent) {
    pc.parent = parent;
    if (parent) {
      const Mat4& pm = parent->localToWorldMatrix();
      pc.axes[0] = Vec3(pm[0]);
      pc.axes[1] = Vec3(pm[1]);
      pc.axes[2] = Vec3(pm[2]);
      pc.origin = Vec3(pm[3]);
      pc.axesStamp = parent->AxesStamp();
    } else {
      pc.axes[0] = pc.axes[1] = pc.axes[2] = pc.origin = Vec3(0.0f);
      pc.axesStamp = 0;
    }
  }
  const Vec3* axes = pc.axes;
  const Vec3 origin = pc.origin;
  // Most colliders were not set at all since their shape was made; one set
  // to the values it had (clips do that every frame) still counts as kept.
  bool local = t.LocalStamp() == e.keyStamp;
  if (!local && t.localPosition() == e.keyPos && t.localRotation() == e.keyRot && t.localScale() == e.keyScale) {
    local = true;
    e.keyStamp = t.LocalStamp();
  }
  // The parent's axes, likewise: not turned or scaled since, or turned back.
  bool turned = pc.axesStamp != e.keyAxesStamp;
  if (turned && axes[0] == e.keyAxes[0] && axes[1] == e.keyAxes[1] && axes[2] == e.keyAxes[2]) {
    turned = false;
    e.keyAxesStamp = pc.axesStamp;
  }
  const bool same = e.shapeValid && parent == e.keyParent && local && !turned;
  if (same) {
    e.shape.center = e.rel.center + origin;
    e.shape.lo = e.rel.lo + origin;
    e.shape.hi = e.rel.hi + origin;
    return;
  }
  e.shape = e.collider->ComputeShape();
  e.rel = e.shape;
  e.rel.center -= origin;
  e.rel.lo -= origin;
  e.rel.hi -= origin;
  e.keyParent = parent;
  e.collider->shapeCenter_ = e.collider->center;
  e.collider->shapeSize_ = e.collider->LocalSize();
  e.keyStamp = t.LocalStamp();
  e.keyPos = t.localPosition();
  e.keyRot = t.localRotation();
  e.keyScale = t.localScale();
  for (int i = 0; i < 3; ++i) e.keyAxes[i] = axes[i];
  e.keyAxesStamp = pc.axesStamp;
  e.shapeValid = true;
}

void PhysicsWorld::RefreshShapes() {
  ParentCache pc;
  for (Entry& e : entries_) RefreshShape(e, pc);
  shapesAtChange_ = Transform::ChangeCount();
  shapesAtRegistry_ = seenRegistry_;
}

const ColliderShape* PhysicsWorld::FreshShape(const Collider* c, uint32_t i) const {
  if (seenRegistry_ != physics_detail::ColliderVersion() || shapesAtRegistry_ != seenRegistry_ ||
      shapesAtChange_ != Transform::ChangeCount())
    return nullptr;
  if (i >= entries_.size() || entries_[i].collider != c || !entries_[i].shapeValid) return nullptr;
  const Entry& e = entries_[i];
  if (c->center != c->shapeCenter_ || c->LocalSize() != c->shapeSize_) return nullptr;
  return &e.shape;
}

void PhysicsWorld::RefreshShapesForQuery() {
  SyncColliders();
  // Several queries in a row with nothing moved in between (the hero's
  // probes, a magnet scan) share one refresh.
  if (shapesAtChange_ == Transform::ChangeCount() && shapesAtRegistry_ == seenRegistry_) return;
  RefreshShapes();
}

void PhysicsWorld::Integrate(float dt) {
  dynamics_.clear();
  for (Rigidbody* b : physics_detail::Bodies()) {
    if (&b->world() != &world_) continue;
    b->moved_ = Vec3(0.0f);
    if (b->isKinematic) {
      b->accel_ = Vec3(0.0f);
      continue;
    }
    if (b->sleeping_) {
      if (b->velocity == Vec3(0.0f) && b->accel_ == Vec3(0.0f)) continue;
      b->sleeping_ = false;
    }
    b->velocity += ((b->useGravity ? gravity : Vec3(0.0f)) + b->accel_) * dt;
    b->accel_ = Vec3(0.0f);
    if (b->drag > 0.0f) b->velocity *= 1.0f / (1.0f + b->drag * dt);
    b->moved_ = b->velocity * dt;
    b->preSolveVelocity_ = b->velocity;
    b->transform().SetPosition(b->transform().position() + b->moved_);
    dynamics_.push_back(b);
  }
}

void PhysicsWorld::FindPairs(float) {
  pairs_.clear();
  // The broad box of a dynamic body spans where it was too, so a fast fall
  // is not missed. The longest box bounds how far back in the sorted list a
  // partner may start.
  float longest = 0.0f;
  loZ_.resize(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    const ColliderShape& s = e.shape;
    e.lo = s.lo - Vec3(kSkin);
    e.hi = s.hi + Vec3(kSkin);
    if (e.kind == 2) {
      e.lo = glm::min(e.lo, e.lo - e.body->moved_);
      e.hi = glm::max(e.hi, e.hi - e.body->moved_);
    }
    loZ_[i] = e.lo.z;
    longest = std::max(longest, e.hi.z - e.lo.z);
  }
  for (SortItem& it : order_) it.z = loZ_[it.index];
  // Nearly sorted from the last step, since the world moves as a whole:
  // insertion sort is linear then.
  if (resort_) {
    std::sort(order_.begin(), order_.end(), [](const SortItem& x, const SortItem& y) { return x.z < y.z; });
    resort_ = false;
  }
  for (size_t i = 1; i < order_.size(); ++i) {
    const SortItem k = order_[i];
    size_t j = i;
    while (j > 0 && order_[j - 1].z > k.z) {
      order_[j] = order_[j - 1];
      --j;
    }
    order_[j] = k;
  }
  // Every pair needs a body on one side, so only bodies look for partners:
  // solid kinematic ones among the dynamic colliders and triggers, the
  // others among the colliders whose z range can reach theirs.
  for (uint32_t ia : bodied_) {
    const Entry& a = entries_[ia];
    if (a.kind == 1 && !a.collider->isTrigger) {
      for (uint32_t ib : special_) {
        const Entry& b = entries_[ib];
        if (b.kind != 0 && b.id < a.id) continue;  // two bodies: the older one finds the pair
        if (a.body == b.body) continue;
        if (a.lo.x > b.hi.x || b.lo.x > a.hi.x || a.lo.y > b.hi.y || b.lo.y > a.hi.y || a.lo.z > b.hi.z ||
            b.lo.z > a.hi.z)
          continue;
        pairs_.push_back(a.id < b.id ? Pair{ia, ib} : Pair{ib, ia});
      }
      continue;
    }
    const float from = a.lo.z - longest;
    const auto first =
        std::lower_bound(order_.begin(), order_.end(), from, [](const SortItem& x, float z) { return x.z < z; });
    for (auto it = first; it != order_.end() && it->z <= a.hi.z; ++it) {
      const uint32_t ib = it->index;
      if (ib == ia) continue;
      const Entry& b = entries_[ib];
      if (b.hi.z < a.lo.z) continue;
      if (b.kind != 0 && b.id < a.id) continue;
      if (a.body == b.body) continue;
      const bool trigger = a.collider->isTrigger || b.collider->isTrigger;
      if (!trigger && a.kind != 2 && b.kind != 2) continue;
      if (a.lo.x > b.hi.x || b.lo.x > a.hi.x || a.lo.y > b.hi.y || b.lo.y > a.hi.y) continue;
      pairs_.push_back(a.id < b.id ? Pair{ia, ib} : Pair{ib, ia});
    }
  }
  // Bodies are visited in creation order, but pairs must not depend on it.
  std::sort(pairs_.begin(), pairs_.end(), [&](const Pair& x, const Pair& y) {
    const uint64_t xa = entries_[x.a].id, ya = entries_[y.a].id;
    return xa != ya ? xa < ya : entries_[x.b].id < entries_[y.b].id;
  });
  stats_.candidatePairs = static_cast<int>(pairs_.size());
}

void PhysicsWorld::Solve() {
  if (dynamics_.empty()) return;
  for (int pass = 0; pass < solverPasses; ++pass) {
    bool moved = false;
    for (const Pair& p : pairs_) {
      Entry* a = &entries_[p.a];
      Entry* b = &entries_[p.b];
      if (a->collider->isTrigger || b->collider->isTrigger) continue;
      if (a->kind != 2) std::swap(a, b);  // a is dynamic
      const Vec3 motion = a->body->moved_ - (b->kind == 2 ? b->body->moved_ : Vec3(0.0f));
      const Overlap o = Test(a->shape, b->shape, pass == 0 ? motion : Vec3(0.0f));
      if (o.depth <= 0.0f) continue;
      moved = true;
      Rigidbody* ra = a->body;
      Rigidbody* rb = b->kind == 2 ? b->body : nullptr;
      const float ma = std::max(ra->mass, 1e-6f), mb = rb ? std::max(rb->mass, 1e-6f) : 0.0f;
      const float shareA = rb ? mb / (ma + mb) : 1.0f;
      auto push = [&](Rigidbody* body, const Vec3& by) {
        body->transform().SetPosition(body->transform().position() + by);
        for (uint32_t i : bodied_) {
          Entry& e = entries_[i];
          if (e.body == body) {
            e.shape.center += by;
            e.shape.lo += by;
            e.shape.hi += by;
            e.shapeValid = false;  // its transform moved under it
            shapesAtChange_ = ~0ull;
          }
        }
      };
      push(ra, o.normal * (o.depth * shareA));
      if (rb) push(rb, -o.normal * (o.depth * (1.0f - shareA)));
      // Stop the approach along the normal; no bounce, no friction.
      const Vec3 vb = rb ? rb->velocity : Vec3(0.0f);
      const float vn = glm::dot(ra->velocity - vb, o.normal);
      if (vn < 0.0f) {
        if (rb) {
          const float j = -vn / (1.0f / ma + 1.0f / mb);
          ra->velocity += o.normal * (j / ma);
          rb->velocity -= o.normal * (j / mb);
        } else {
          ra->velocity -= o.normal * vn;
        }
      }
    }
    if (!moved) break;
  }
}

void PhysicsWorld::CollectTouches() {
  touches_.clear();
  for (const Pair& p : pairs_) {
    const Entry& a = entries_[p.a];
    const Entry& b = entries_[p.b];
    const bool trigger = a.collider->isTrigger || b.collider->isTrigger;
    const Overlap o = Test(a.shape, b.shape, Vec3(0.0f));
    if (trigger ? o.depth <= 0.0f : o.depth < -kSkin) continue;
    Touch t;
    t.idA = a.id;
    t.idB = b.id;
    t.a = a.collider;
    t.b = b.collider;
    t.trigger = trigger;
    Collision& c = t.forA;
    c.other = b.collider->gameObject();
    c.collider = a.collider;
    c.otherCollider = b.collider;
    const Vec3 va = a.kind == 2 ? a.body->preSolveVelocity_ : Vec3(0.0f);
    const Vec3 vb = b.kind == 2 ? b.body->preSolveVelocity_ : Vec3(0.0f);
    c.relativeVelocity = va - vb;
    if (!trigger) Manifold(a.shape, b.shape, o, c);
    touches_.push_back(t);
  }
  std::sort(touches_.begin(), touches_.end(),
            [](const Touch& x, const Touch& y) { return x.idA != y.idA ? x.idA < y.idA : x.idB < y.idB; });
  stats_.contacts = stats_.triggers = 0;
  for (const Touch& t : touches_) ++(t.trigger ? stats_.triggers : stats_.contacts);
}

void PhysicsWorld::Deliver(Collider* self, const Collision* c, Collider* other, bool begin, bool trigger) {
  GameObject* obj = self->gameObject();
  Rigidbody* body = self->attachedRigidbody();
  GameObject* bodyObj = body ? body->gameObject() : nullptr;
  for (GameObject* g : {obj, bodyObj == obj ? nullptr : bodyObj}) {
    if (!g || !g->activeInHierarchy()) continue;
    // By index: a callback may add components.
    const auto& comps = g->Components();
    for (size_t i = 0; i < comps.size(); ++i) {
      Component* comp = comps[i];
      if (trigger) {
        begin ? comp->OnTriggerBegin(other) : comp->OnTriggerEnd(other);
      } else {
        begin ? comp->OnContactBegin(*c) : comp->OnContactEnd(*c);
      }
    }
  }
}

namespace {
Collision Mirror(const Collision& c, Collider* self, Collider* other) {
  Collision m = c;
  m.other = other->gameObject();
  m.collider = self;
  m.otherCollider = other;
  m.relativeVelocity = -c.relativeVelocity;
  for (int i = 0; i < m.contactCount; ++i) m.contacts[static_cast<size_t>(i)].normal *= -1.0f;
  return m;
}
}  // namespace

void PhysicsWorld::Report() {
  // Four passes over the merge of last step's touches and this step's.
  auto less = [](const Touch& x, const Touch& y) { return x.idA != y.idA ? x.idA < y.idA : x.idB < y.idB; };
  for (int phase = 0; phase < 4; ++phase) {
    const bool trigger = phase >= 2;
    const bool begin = phase % 2 == 1;
    size_t i = 0, j = 0;
    while (i < previous_.size() || j < touches_.size()) {
      const Touch* gone = nullptr;
      const Touch* fresh = nullptr;
      if (j >= touches_.size() || (i < previous_.size() && less(previous_[i], touches_[j]))) {
        gone = &previous_[i++];
      } else if (i >= previous_.size() || less(touches_[j], previous_[i])) {
        fresh = &touches_[j++];
      } else {
        // Same pair: a contact that became a trigger pair (or back) ends and begins.
        if (previous_[i].trigger != touches_[j].trigger) {
          if (!begin)
            gone = &previous_[i];
          else
            fresh = &touches_[j];
        }
        ++i, ++j;
      }
      const Touch* t = begin ? fresh : gone;
      if (!t || t->trigger != trigger) continue;
      Collider* a = t->a.Get();
      Collider* b = t->b.Get();
      if (!a || !b) continue;  // destroyed: nobody left to tell about the other
      if (trigger) {
        Deliver(a, nullptr, b, begin, true);
        Deliver(b, nullptr, a, begin, true);
      } else {
        Deliver(a, &t->forA, b, begin, false);
        const Collision forB = Mirror(t->forA, b, a);
        Deliver(b, &forB, a, begin, false);
      }
    }
  }
  std::swap(previous_, touches_);
}

void PhysicsWorld::OnPhysicsStep(World&, float step) {
  Integrate(step);
  GatherColliders();
  RefreshShapes();
  stats_.colliders = static_cast<int>(entries_.size());
  FindPairs(step);
  Solve();
  CollectTouches();
  Report();
}

// ---- queries ---------------------------------------------------------------------

namespace {
bool Accept(const Collider* c, uint32_t mask, QueryTriggers q) {
  if (q == QueryTriggers::Ignore && c->isTrigger) return false;
  return (mask >> static_cast<uint32_t>(c->gameObject()->layer)) & 1u;
}
}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit, uint32_t mask,
                           QueryTriggers q) {
  const float len = glm::length(direction);
  if (len < 1e-12f || maxDistance < 0.0f) return false;
  const Vec3 d = direction / len;
  RefreshShapesForQuery();
  // The nearest hit, the first in collider order among equals, as RaycastAll sorts them.
  bool found = false;
  for (const Entry& e : entries_) {
    if (!Accept(e.collider, mask, q)) continue;
    float t;
    Vec3 n;
    if (!RayShape(e.shape, origin, d, maxDistance, t, n) || (found && t >= hit.distance)) continue;
    found = true;
    hit.collider = e.collider;
    hit.rigidbody = e.body;
    hit.point = origin + d * t;
    hit.normal = n;
    hit.distance = t;
  }
  return found;
}

int PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, std::vector<RaycastHit>& out,
                             uint32_t mask, QueryTriggers q) {
  out.clear();
  const float len = glm::length(direction);
  if (len < 1e-12f || maxDistance < 0.0f) return 0;
  const Vec3 d = direction / len;
  RefreshShapesForQuery();
  for (const Entry& e : entries_) {
    if (!Accept(e.collider, mask, q)) continue;
    float t;
    Vec3 n;
    if (!RayShape(e.shape, origin, d, maxDistance, t, n)) continue;
    RaycastHit h;
    h.collider = e.collider;
    h.rigidbody = e.body;
    h.point = origin + d * t;
    h.normal = n;
    h.distance = t;
    out.push_back(h);
  }
  // Nearest first, equals in collider order. Hits are few, and an insertion
  // sort keeps that order without the buffer std::stable_sort takes.
  for (size_t i = 1; i < out.size(); ++i)
    for (size_t j = i; j > 0 && out[j].distance < out[j - 1].distance; --j) std::swap(out[j], out[j - 1]);
  return static_cast<int>(out.size());
}

int PhysicsWorld::OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out, uint32_t mask,
                                QueryTriggers q) {
  out.clear();
  RefreshShapesForQuery();
  ColliderShape probe;
  probe.kind = ColliderShape::kSphere;
  probe.center = center;
  probe.radius = radius;
  probe.lo = center - Vec3(radius);
  probe.hi = center + Vec3(radius);
  for (const Entry& e : entries_) {
    if (!Accept(e.collider, mask, q) || !AabbOverlap(probe, e.shape, 0.0f)) continue;
    if (Test(probe, e.shape, Vec3(0.0f)).depth >= 0.0f) out.push_back(e.collider);
  }
  return static_cast<int>(out.size());
}

}  // namespace engine
