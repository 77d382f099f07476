#pragma once
// The world owns every object and runs the frame. One frame, in this order:
//   1. input phase: the app's focus changes go to their listeners (AppFocus),
//      then systems read the frame's input (touch area, buttons)
//   2. physics steps: zero or more fixed steps; each runs OnFixedUpdate of
//      every live component, then the systems' physics step (simulation,
//      then contact and trigger callbacks in a stable order)
//   3. OnUpdate of every live component, then systems' after-update
//   4. delayed and repeating calls that fell due
//   5. OnLateUpdate, then systems' late phase
//   6. destroys requested during the frame happen; lists are compacted
//   7. rendering, by the driver (skipped headless)
// Starts (OnStart) queued before a pass run at the start of that pass; objects
// created or activated during a pass get their first callbacks in the next.
//
// Sections: systems | World (objects, copies, destroy, delayed calls, frame).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {

// Engine services that hook into the frame (physics, interface input,
// animation). Systems are owned by whoever adds them and must outlive the
// world or be removed first.
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void OnInputPhase(World&) {}
  virtual void OnPhysicsStep(World&, float /*step*/) {}
  virtual void OnAfterUpdate(World&) {}
  virtual void OnLatePhase(World&) {}
  // An object is about to be freed: drop anything that points at it.
  virtual void OnObjectDestroyed(GameObject*) {}
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world game code talks to through the static facades (Time, ...):
  // the most recently constructed one that still exists.
  static World* Current();

  // ---- objects ----
  // A new active object (a root when parent is null). Its components get
  // OnCreate when added, since the object is already active.
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // A new template root: never active, copied with Instantiate, found by
  // FindTemplate. Templates belong to no scene and survive ClearScene.
  GameObject* CreateTemplate(std::string name);
  GameObject* FindTemplate(std::string_view name) const;
  const std::vector<GameObject*>& Templates() const { return templates_; }
  const std::vector<GameObject*>& Roots() const { return roots_; }
  // Room for `extra` more roots than there are now: objects taken off their
  // parent in play (a pulled coin, a moved effect) then add none.
  void ReserveRoots(size_t extra) { roots_.reserve(roots_.size() + extra); }
  // A root object by name, or a path from a root ("Canvas/PageMain/Title").
  GameObject* Find(std::string_view path) const;

  // Copies an object whole: components with their declared fields, children,
  // names, tags, layers and placement. The copy is named "<name>(Clone)";
  // references into the copied subtree are pointed at the copy. The copy is
  // active if the original's own flag is (templates count as active).
  GameObject* Instantiate(const GameObject* original, GameObject* parent = nullptr);
  GameObject* Instantiate(const GameObject* original, const Vec3& position, const Quat& rotation,
                          GameObject* parent = nullptr);

  // Destroys an object (with everything below it) or a component at the end
  // of the frame, or after `delay` seconds of game time.
  void Destroy(GameObject* object, float delay = 0.0f);
  void Destroy(Component* component);
  // Hides an object after `delay` seconds of game time (pooled effects that
  // would otherwise be copied and destroyed each time).
  void DeactivateLater(GameObject* object, float delay);
  // Turns a root scene object into a template root (used by data loading).
  void MakeTemplate(GameObject* root);
  // Runs the destroys requested so far now instead of at the end of the frame.
  void FlushDestroys() { ProcessDestroys(); }
  // Destroys every root that is neither a template nor kept across scenes.
  void ClearScene();
  void KeepAcrossScenes(GameObject* root);

  // ---- batches: fields are set before any OnCreate runs ----
  // Between Begin and End, objects and components are built without
  // lifecycle callbacks; End activates what became active.
  void BeginBatch();
  void EndBatch();
  bool InBatch() const { return batchDepth_ > 0; }

  // ---- frame ----
  // Runs one frame of `frameSeconds` real seconds (see the order above).
  void Step(float frameSeconds);
  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }

  void AddSystem(WorldSystem* system);
  void RemoveSystem(WorldSystem* system);

  // ---- delayed calls (used through Component::Invoke) ----
  void ScheduleCall(Component* target, const RoutineInfo& routine, float delay, float period);
  void CancelCalls(const Component* target, const RoutineInfo* routine);  // null: all of target
  bool HasCall(const Component* target, const RoutineInfo* routine) const;
  size_t PendingCallCount() const;

  // Live component count per pass, for diagnostics and tests.
  size_t LiveCount(unsigned callbackMask) const;
  size_t ObjectCount() const { return objectCount_; }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;

  struct Call {
    Ref<Component> target;
    const RoutineInfo* routine;
    double due;
    float period;  // 0: once
    uint64_t seq;
    bool cancelled;
  };
  struct TimedDestroy {
    Ref<GameObject> object;
    double due;
    bool hideOnly = false;
  };

  GameObject* NewObject(std::string name, GameObject* parent, bool isTemplate);
  GameObject* CopyTree(const GameObject* src, GameObject* parent, CopyMap& map,
                       std::vector<std::pair<const Component*, Component*>>& comps);
  void AttachRoot(GameObject* obj);
  void DetachRoot(GameObject* obj);
  void ComponentBecameLive(Component* c);
  void ComponentLeftLive(Component* c);
  void ActivateComponent(Component* c);    // object went active, or c added
  void DeactivateComponent(Component* c);  // object went inactive
  void FlushStarts();
  void RunPass(int list, void (Component::*fn)());
  void RunDueCalls();
  void ProcessDestroys();
  void FreeTree(GameObject* obj);
  void ForgetComponent(Component* c);  // drop it from lists and queues before delete
  void CompactLists();

  TimeState time_;
  double physicsAccumulator_ = 0.0;
  int batchDepth_ = 0;
  std::vector<GameObject*> batchRoots_;
  std::vector<GameObject*> roots_;
  std::vector<GameObject*> templates_;
  size_t objectCount_ = 0;
  std::array<std::vector<Component*>, 3> lists_;
  std::array<size_t, 3> deadInList_{};
  std::vector<Component*> startQueue_;
  std::vector<Component*> startScratch_;
  std::vector<Call> calls_;
  std::vector<size_t> dueScratch_;
  uint64_t callSeq_ = 0;
  std::vector<GameObject*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  std::vector<TimedDestroy> timedDestroys_;
  std::vector<Ref<Component>> componentBatch_;
  std::vector<Ref<GameObject>> objectBatch_;
  std::vector<GameObject*> treeScratch_;
  std::vector<WorldSystem*> systems_;
  World* previousCurrent_ = nullptr;
  bool destroying_ = false;
};

}  // namespace engine
