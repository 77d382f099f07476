#pragma once
// The physics of one World, run as a world system each fixed step:
//   1. dynamic bodies take gravity, forces and drag, and move by their velocity
//   2. every collider's world shape is read from its transform (segments and
//      kinematic bodies are moved by setting transforms; nothing is rebuilt)
//   3. a sweep along z (the run direction) finds the pairs that may touch
//   4. dynamic bodies are pushed out of what they overlap (a few passes)
//   5. contacts and trigger overlaps are compared with the last step and
//      reported: contact ends, contact begins, trigger exits, trigger enters,
//      each in pair order (pairs ordered by the colliders' creation), so the
//      same inputs give the same events in the same order.
// Contact points: box on box gives the corners of the overlap on the
// contact plane, in a fixed order that ends with the corner highest on the
// face's axes (y before z before x: a side or front hit ends on a top
// corner, a landing on a bottom one); a sphere gives one point.
// Who meets whom: solid contacts need a dynamic body on one side (so a
// kinematic body touches only dynamic ones); trigger overlaps need a body of
// any kind on one side (so a kinematic body meets every trigger). Colliders
// of the same body never meet. After warm-up a step allocates nothing.
//
// Sections: query results | PhysicsWorld (step, queries).
#include <cstdint>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

struct RaycastHit {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float distance = 0.0f;
  GameObject* gameObject() const;
};

enum class QueryTriggers { Collide, Ignore };

class PhysicsWorld : public WorldSystem {
 public:
  // Adds itself to the world; removes itself when destroyed.
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  // The physics of a world, or null.
  static PhysicsWorld* Of(const World& world);

  Vec3 gravity{0.0f, -9.81f, 0.0f};
  // Passes of the push-out per step; 4 settles a box on a box on the ground.
  int solverPasses = 4;

  void OnPhysicsStep(World& world, float step) override;

  // ---- queries (they see the colliders where their transforms are now) ----
  // Closest hit along a ray within maxDistance. Direction need not be unit.
  // A collider the ray starts inside is not hit (a probe from inside the
  // hero must not find the hero).
  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
               uint32_t layerMask = Layers::kAll, QueryTriggers triggers = QueryTriggers::Collide);
  // Every hit, nearest first, into `out` (cleared). Returns the count.
  int RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, std::vector<RaycastHit>& out,
                 uint32_t layerMask = Layers::kAll, QueryTriggers triggers = QueryTriggers::Collide);
  // Every collider touching the sphere, in creation order, into `out` (cleared).
  int OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out, uint32_t layerMask = Layers::kAll,
                    QueryTriggers triggers = QueryTriggers::Collide);

  // Room in every per-step list for all of this world's colliders, shown or
  // not (taken at load, so showing a pooled segment in play allocates nothing).
  void ReserveForAll();

  // Counters of the last step, for tests and benchmarks.
  struct StepStats {
    int colliders = 0;
    int candidatePairs = 0;
    int contacts = 0;
    int triggers = 0;
  };
  const StepStats& LastStep() const { return stats_; }

 private:
  struct Entry {
    Collider* collider = nullptr;
    const Transform* transform = nullptr;
    Rigidbody* body = nullptr;  // null: static
    uint64_t id = 0;            // creation order
    uint8_t kind = 0;           // 0 static, 1 kinematic, 2 dynamic
    Vec3 lo{0.0f}, hi{0.0f};    // broad box of this step
    ColliderShape shape;        // world shape of this step
    // What the shape was computed from: the object's own local placement and
    // its parent's world axes. While those stay, the shape only follows the
    // parent's origin and the object's own world matrix is not needed.
    ColliderShape rel;  // shape minus the parent's world origin
    Vec3 keyPos{0.0f}, keyScale{0.0f};
    uint64_t keyStamp = ~0ull;      // Transform::LocalStamp when the shape was made
    uint64_t keyAxesStamp = ~0ull;  // and the parent's AxesStamp
    Quat keyRot{0.0f, 0.0f, 0.0f, 0.0f};
    const Transform* keyParent = nullptr;
    Vec3 keyAxes[3] = {Vec3(0.0f), Vec3(0.0f), Vec3(0.0f)};
    bool shapeValid = false;
  };
  struct ParentCache {
    const Transform* parent = reinterpret_cast<const Transform*>(1);  // matches no parent
    Vec3 axes[3] = {Vec3(0.0f), Vec3(0.0f), Vec3(0.0f)};
    Vec3 origin{0.0f};
    uint64_t axesStamp = 0;
  };
  static void RefreshShape(Entry& e, ParentCache& pc);
  struct Pair {
    uint32_t a, b;  // indices into entries_
  };
  struct Touch {
    uint64_t idA, idB;  // idA < idB
    Ref<Collider> a, b;
    bool trigger;
    Collision forA;  // as A sees it
  };

  // The collider's shape from the last refresh while it is still right, else null.
  const ColliderShape* FreshShape(const Collider* c, uint32_t entryIndex) const;
  friend class Collider;

  void GatherColliders();
  // The collider list without the step's body classes, for queries.
  void SyncColliders();
  void RefreshShapes();
  // Queries between steps: shapes are refreshed only when something moved.
  void RefreshShapesForQuery();
  void Integrate(float step);
  void FindPairs(float step);
  void Solve();
  void CollectTouches();
  void Report();
  void Deliver(Collider* self, const Collision* c, Collider* other, bool begin, bool trigger);

  World& world_;
  std::vector<Entry> entries_, previousEntries_;
  struct LiveCollider {
    uint64_t id;
    Collider* collider;
  };
  std::vector<LiveCollider> live_;  // the registry's colliders of this world, by id
  struct SortItem {
    float z;         // broad box min z
    uint32_t index;  // into entries_
  };
  std::vector<SortItem> order_;  // entries_ sorted by broad box min z
  std::vector<float> loZ_;
  std::vector<uint32_t> bodied_;  // entries with a body
  std::vector<Pair> pairs_;
  std::vector<Touch> touches_, previous_;
  std::vector<Rigidbody*> dynamics_;
  StepStats stats_;
  std::vector<uint32_t> special_;  // dynamic colliders and triggers
  uint64_t seenRegistry_ = ~0ull;
  uint64_t seenBodies_ = 0;
  // Transform::ChangeCount and collider list when the shapes were last
  // refreshed; ~0 when they must be refreshed anyway.
  uint64_t shapesAtChange_ = ~0ull, shapesAtRegistry_ = ~0ull;
  bool resort_ = true;
};

}  // namespace engine
