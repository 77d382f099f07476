/*
 * Builds, copies, activates and frees the object tree, and runs its components' callbacks frame by
 * frame. Activation puts a component into the per-pass lists named by its callback mask and queues
 * its OnStart; RunPass then walks one list by index. Callbacks may change the world while a list
 * is being walked, so leaving empties a slot, destroys and delayed calls wait in queues, and
 * CompactLists closes the gaps at the end of Step. Batches hold back activation until fields are
 * set, which Instantiate relies on. Delayed calls and timed destroys are both measured against
 * time_.time.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/AppFocus.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
World*& CurrentWorld() {
  static World* current = nullptr;
  return current;
}

// Each number indexes lists_, deadInList_ and a component's listIndex_ alike, so kMaskOf must keep
// the same order.
constexpr int kUpdate = 0, kFixed = 1, kLate = 2;
constexpr unsigned kMaskOf[3] = {kCallUpdate, kCallFixedUpdate, kCallLateUpdate};
}  // namespace

// The initialiser reads the current world before the body replaces it, so the destructor can put
// the earlier one back.
World::World() : previousCurrent_(CurrentWorld()) {
  CurrentWorld() = this;
  // Sized for a whole run so that steady play never grows them.
  for (auto& l : lists_) l.reserve(4096);
  startQueue_.reserve(1024);
  startScratch_.reserve(1024);
  calls_.reserve(512);
  dueScratch_.reserve(512);
  destroyQueue_.reserve(256);
  timedDestroys_.reserve(64);
}

World::~World() {
  destroying_ = true;
  // Scene first, then templates, each through the normal destroy path so that
  // OnDisable and OnDestroy run.
  while (!roots_.empty()) Destroy(roots_.back()), ProcessDestroys();
  while (!templates_.empty()) {
    GameObject* t = templates_.back();
    // Taken off the list first, because FreeTree leaves templates_ untouched and this loop ends
    // when the list is empty.
    templates_.pop_back();
    FreeTree(t);
  }
  // A world that is no longer the current one leaves the current one in place.
  if (CurrentWorld() == this) CurrentWorld() = previousCurrent_;
}

World* World::Current() { return CurrentWorld(); }

// ---- objects ------------------------------------------------------------------

GameObject* World::NewObject(std::string name, GameObject* parent, bool isTemplate) {
  auto* obj = new GameObject(this, std::move(name));
  ++objectCount_;
  // Anything made under a template is part of that template, whatever the caller passed.
  obj->isTemplate_ = isTemplate || (parent && parent->isTemplate_);
  if (parent) {
    obj->transform_.parent_ = &parent->transform_;
    parent->transform_.children_.push_back(&obj->transform_);
  } else if (isTemplate) {
    templates_.push_back(obj);
  } else {
    roots_.push_back(obj);
  }
  const Transform* p = obj->transform_.parent_;
  obj->activeInHierarchy_ = obj->activeSelf_ && !obj->isTemplate_ && (!p || p->owner_->activeInHierarchy_);
  if (InBatch()) batchRoots_.push_back(obj);
  return obj;
}

GameObject* World::CreateObject(std::string name, GameObject* parent) {
  return NewObject(std::move(name), parent, false);
}

GameObject* World::CreateTemplate(std::string name) { return NewObject(std::move(name), nullptr, true); }

GameObject* World::FindTemplate(std::string_view name) const {
  for (GameObject* t : templates_)
    if (t->name == name) return t;
  return nullptr;
}

// "Canvas/PageMain/Title" splits into the root name "Canvas" and the rest, "PageMain/Title", which
// Transform::Find looks up. When several roots share a name, the search moves on to the next if
// the rest is not found below the first.
GameObject* World::Find(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (GameObject* r : roots_) {
    if (r->name != head) continue;
    if (slash == std::string_view::npos) return r;
    if (Transform* t = r->transform_.Find(path.substr(slash + 1))) return t->gameObject();
  }
  return nullptr;
}

void World::AttachRoot(GameObject* obj) {
  if (obj->isTemplate_ && obj->transform_.parent_ == nullptr) {
    templates_.push_back(obj);
    return;
  }
  roots_.push_back(obj);
}

void World::DetachRoot(GameObject* obj) {
  auto it = std::find(roots_.begin(), roots_.end(), obj);
  if (it != roots_.end()) {
    roots_.erase(it);
    return;
  }
  auto t = std::find(templates_.begin(), templates_.end(), obj);
  if (t != templates_.end()) templates_.erase(t);
}

// Copies parent before children and sets no declared fields yet: a field may refer to an object
// further down the tree that has no copy so far. The pairs in comps let Instantiate do the fields
// afterwards.
GameObject* World::CopyTree(const GameObject* src, GameObject* parent, CopyMap& map,
                            std::vector<std::pair<const Component*, Component*>>& comps) {
  GameObject* dst = NewObject(src->name, parent, false);
  map.map[src] = dst;
  dst->tag = src->tag;
  dst->layer = src->layer;
  // NewObject has already worked out activeInHierarchy_ without this flag; EndBatch computes it
  // again.
  dst->activeSelf_ = src->activeSelf_;
  dst->transform_.localPosition_ = src->transform_.localPosition_;
  dst->transform_.localRotation_ = src->transform_.localRotation_;
  dst->transform_.localScale_ = src->transform_.localScale_;
  for (const Component* c : src->components_) {
    Component* copy = dst->AddComponent(c->Type());
    copy->enabled_ = c->enabled_;
    map.map[c] = copy;
    comps.emplace_back(c, copy);
  }
  for (const Transform* child : src->transform_.children_) CopyTree(child->owner_, dst, map, comps);
  return dst;
}

GameObject* World::Instantiate(const GameObject* original, GameObject* parent) {
  if (!original) throw UsageError("Instantiate of an empty reference");
  // The batch keeps OnCreate from running until the declared fields have been copied.
  BeginBatch();
  CopyMap map;
  std::vector<std::pair<const Component*, Component*>> comps;
  GameObject* copy = CopyTree(original, parent, map, comps);
  copy->name = original->name + "(Clone)";
  copy->activeSelf_ = original->activeSelf_;
  // The map is complete by now, so a reference to any object or component inside the subtree finds
  // its copy, and one pointing outside stays as it was.
  for (auto& [src, dst] : comps)
    for (auto& f : src->Type().Fields()) f->Copy(src, dst, map);
  EndBatch();
  return copy;
}

GameObject* World::Instantiate(const GameObject* original, const Vec3& position, const Quat& rotation,
                               GameObject* parent) {
  // This outer batch makes the EndBatch of the inner Instantiate go from depth 2 to 1 and activate
  // nothing, so OnCreate already sees the final position and rotation.
  BeginBatch();
  GameObject* copy = Instantiate(original, parent);
  copy->transform_.SetPosition(position);
  copy->transform_.SetRotation(rotation);
  EndBatch();
  return copy;
}

void World::MakeTemplate(GameObject* root) {
  if (root->transform_.parent_) throw UsageError("only a root object can become a template: " + root->name);
  DetachRoot(root);
  templates_.push_back(root);
  // A parent is handled before its children, since they are pushed after its own flags are done.
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->isTemplate_ = true;
    o->RefreshActive(true);
    for (Transform* c : o->transform_.children_) stack.push_back(c->owner_);
  }
}

void World::KeepAcrossScenes(GameObject* root) {
  while (root->transform_.parent_) root = root->transform_.parent_->owner_;
  // The mark goes on the topmost object because ClearScene looks at roots and not at what lies
  // below them.
  root->persistent_ = true;
}

// Destroy without a delay just queues the object, so roots_ does not change under this loop.
void World::ClearScene() {
  for (GameObject* r : roots_)
    if (!r->persistent_) Destroy(r);
}

// ---- batches ------------------------------------------------------------------

void World::BeginBatch() { ++batchDepth_; }

void World::EndBatch() {
  if (batchDepth_ == 0) throw UsageError("EndBatch without BeginBatch");
  if (--batchDepth_ > 0) return;
  // Created parent-first, so one pass in creation order settles the flags.
  std::vector<Ref<GameObject>> built(batchRoots_.begin(), batchRoots_.end());
  // Emptied before any callback runs, as an OnCreate below may open a batch of its own and record
  // new objects here.
  batchRoots_.clear();
  for (auto& ref : built) {
    GameObject* o = ref.Get();
    if (!o) continue;
    const Transform* p = o->transform_.parent_;
    o->activeInHierarchy_ = o->activeSelf_ && !o->isTemplate_ && (!p || p->owner_->activeInHierarchy_);
  }
  // A separate loop, so that every flag in the batch is settled before the first OnCreate can look
  // at another object.
  for (auto& ref : built) {
    GameObject* o = ref.Get();
    if (!o || !o->activeInHierarchy_) continue;
    // The size is read again each round because a callback may add components to this object.
    for (size_t i = 0; i < o->components_.size(); ++i) ActivateComponent(o->components_[i]);
  }
}

// ---- lifecycle ----------------------------------------------------------------

void World::ComponentBecameLive(Component* c) {
  const unsigned mask = c->Type().Callbacks();
  for (int i = 0; i < 3; ++i) {
    if (!(mask & kMaskOf[i])) continue;
    // The slot number lets ComponentLeftLive empty the entry without a search: joining a list of 5
    // gives index 5.
    c->listIndex_[static_cast<size_t>(i)] = static_cast<int32_t>(lists_[static_cast<size_t>(i)].size());
    lists_[static_cast<size_t>(i)].push_back(c);
  }
}

// Empties the slot instead of erasing it, since RunPass may be walking the list by index. The -1
// makes a second call do nothing, as when ForgetComponent follows DeactivateComponent.
void World::ComponentLeftLive(Component* c) {
  for (size_t i = 0; i < 3; ++i) {
    if (c->listIndex_[i] < 0) continue;
    lists_[i][static_cast<size_t>(c->listIndex_[i])] = nullptr;
    c->listIndex_[i] = -1;
    ++deadInList_[i];
  }
}

void World::ActivateComponent(Component* c) {
  if (c->destroyQueued_) return;
  if (!c->created_) {
    c->created_ = true;
    c->OnCreate();
  }
  // Tested after OnCreate, which may itself have disabled the component, deactivated its object or
  // made the component live.
  if (c->live_ || !c->enabled_ || !c->owner_->activeInHierarchy_) return;
  c->live_ = true;
  ComponentBecameLive(c);
  // Switching a waiting component off and on adds no second entry, and one that has started is not
  // queued again.
  if (!c->started_ && !c->startQueued_) {
    c->startQueued_ = true;
    startQueue_.push_back(c);
  }
  c->OnEnable();
}

void World::DeactivateComponent(Component* c) {
  if (!c->live_) return;
  // Cleared before OnDisable, so a nested call from that callback returns at the check above.
  c->live_ = false;
  ComponentLeftLive(c);
  c->OnDisable();
}

void World::FlushStarts() {
  if (startQueue_.empty()) return;
  // Starts queued by these OnStart calls wait for the next pass.
  std::swap(startQueue_, startScratch_);
  for (size_t i = 0; i < startScratch_.size(); ++i) {
    Component* c = startScratch_[i];
    // ForgetComponent empties the slot of a component deleted while it waited.
    if (!c) continue;
    c->startQueued_ = false;
    // A component disabled before its turn leaves the queue unstarted; ActivateComponent queues it
    // again when it next goes live.
    if (c->live_ && !c->started_) {
      c->started_ = true;
      c->OnStart();
    }
  }
  startScratch_.clear();
}

void World::RunPass(int list, void (Component::*fn)()) {
  FlushStarts();
  auto& l = lists_[static_cast<size_t>(list)];
  const size_t n = l.size();  // components that join during the pass wait
  for (size_t i = 0; i < n; ++i) {
    Component* c = l[i];
    // An entry can be null if it left during the pass. One activated by an OnStart in the flush
    // above is already in the list but not started, so it waits for a later pass.
    if (c && c->started_) (c->*fn)();
  }
}

// Empty slots are subtracted: 10 entries with 3 emptied count as 7. A component in two of the
// chosen lists counts twice.
size_t World::LiveCount(unsigned mask) const {
  size_t n = 0;
  for (int i = 0; i < 3; ++i)
    if (mask & kMaskOf[i]) n += lists_[static_cast<size_t>(i)].size() - deadInList_[static_cast<size_t>(i)];
  return n;
}

// Slides entries down in order and renumbers them: [A, null, B] becomes [A, B] and B's index goes
// from 2 to 1. It must not run during a pass, which would then skip or repeat components.
void World::CompactLists() {
  for (size_t i = 0; i < 3; ++i) {
    if (deadInList_[i] == 0) continue;
    auto& l = lists_[i];
    size_t w = 0;
    for (size_t r = 0; r < l.size(); ++r) {
      if (!l[r]) continue;
      l[r]->listIndex_[i] = static_cast<int32_t>(w);
      l[w++] = l[r];
    }
    l.resize(w);
    deadInList_[i] = 0;
  }
}

// ---- destroy ------------------------------------------------------------------

void World::Destroy(GameObject* object, float delay) {
  if (!object) return;
  // A delayed request leaves destroyQueued_ unset, so the object can still be destroyed sooner. At
  // time 10 a delay of 2 falls due at 12.
  if (delay > 0.0f) {
    timedDestroys_.push_back({object, time_.time + delay});
    return;
  }
  if (object->destroyQueued_) return;
  object->destroyQueued_ = true;
  destroyQueue_.push_back(object);
}

void World::DeactivateLater(GameObject* object, float delay) {
  if (!object) return;
  // Even a zero delay waits for the next ProcessDestroys; negative delays count as zero.
  timedDestroys_.push_back({object, time_.time + std::max(0.0f, delay), true});
}

void World::Destroy(Component* component) {
  if (!component || component->destroyQueued_) return;
  // The flag also makes ActivateComponent refuse the component from here on.
  component->destroyQueued_ = true;
  componentDestroyQueue_.push_back(component);
}

namespace {
void CollectTree(GameObject* o, std::vector<GameObject*>& out) {
  out.push_back(o);
  for (Transform* c : o->transform().children()) CollectTree(c->gameObject(), out);
}
}  // namespace

// Frees children before their parent and calls no OnDisable or OnDestroy. The caller must already
// have taken obj out of its parent's children or the root lists.
void World::FreeTree(GameObject* obj) {
  for (Transform* c : obj->transform_.children_) FreeTree(c->owner_);
  for (Component* c : obj->components_) {
    ForgetComponent(c);
    delete c;
  }
  // The children and components are deleted by now, so a system may use obj itself but not what
  // hung from it.
  for (WorldSystem* s : systems_) s->OnObjectDestroyed(obj);
  --objectCount_;
  delete obj;
}

void World::ForgetComponent(Component* c) {
  ComponentLeftLive(c);
  if (c->startQueued_) {
    // Both queues are searched because FlushStarts may have swapped the entry into startScratch_.
    // Slots are emptied, not erased, to keep its loop index valid.
    for (auto& q : startQueue_)
      if (q == c) q = nullptr;
    for (auto& q : startScratch_)
      if (q == c) q = nullptr;
  }
}

void World::ProcessDestroys() {
  if (!timedDestroys_.empty()) {
    for (auto& t : timedDestroys_)
      if (t.due <= time_.time + 1e-9) {
        if (t.hideOnly) {
          if (GameObject* o = t.object.Get()) o->SetActive(false);
        } else
          Destroy(t.object.Get());
        // Marks the entry as done; the erase below drops it together with entries whose object
        // went earlier.
        t.object.Reset();
      }
    timedDestroys_.erase(
        std::remove_if(timedDestroys_.begin(), timedDestroys_.end(), [](const TimedDestroy& t) { return !t.object; }),
        timedDestroys_.end());
  }
  // Components first: their objects may be going too, which is harmless.
  // The batches borrow kept storage, so a frame that destroys allocates nothing.
  std::vector<Ref<Component>> componentBatch;
  // Taking the storage into a local also means that a callback calling FlushDestroys works on its
  // own batch and does not overwrite this one.
  componentBatch.swap(componentBatch_);
  // Repeats until the queue stays empty, since OnDisable and OnDestroy may request more destroys.
  while (!componentDestroyQueue_.empty()) {
    std::vector<Ref<Component>>& batch = componentBatch;
    batch.assign(componentDestroyQueue_.begin(), componentDestroyQueue_.end());
    componentDestroyQueue_.clear();
    for (auto& ref : batch) {
      Component* c = ref.Get();
      if (!c) continue;
      DeactivateComponent(c);
      // OnDestroy pairs with OnCreate: a component that was never created gets neither.
      if (c->created_) c->OnDestroy();
      auto& list = c->owner_->components_;
      list.erase(std::find(list.begin(), list.end(), c));
      ForgetComponent(c);
      delete c;
    }
  }
  componentBatch.clear();
  componentBatch_.swap(componentBatch);
  std::vector<Ref<GameObject>> objectBatch;
  objectBatch.swap(objectBatch_);
  std::vector<GameObject*> tree;
  tree.swap(treeScratch_);
  while (!destroyQueue_.empty()) {
    std::vector<Ref<GameObject>>& batch = objectBatch;
    batch.assign(destroyQueue_.begin(), destroyQueue_.end());
    destroyQueue_.clear();
    for (auto& ref : batch) {
      GameObject* obj = ref.Get();
      if (!obj) continue;  // went with an ancestor
      tree.clear();
      CollectTree(obj, tree);
      // The whole subtree is flagged and disabled before the first OnDestroy, so those callbacks
      // find every object in it still allocated.
      for (GameObject* o : tree) {
        o->destroyQueued_ = true;
        for (Component* c : o->components_) {
          c->destroyQueued_ = true;
          DeactivateComponent(c);
        }
      }
      for (GameObject* o : tree)
        for (Component* c : o->components_)
          if (c->created_) c->OnDestroy();
      // Just the top object is unlinked; everything below goes with it in FreeTree.
      if (Transform* p = obj->transform_.parent_) {
        auto& sib = p->children_;
        sib.erase(std::find(sib.begin(), sib.end(), &obj->transform_));
      } else {
        DetachRoot(obj);
      }
      FreeTree(obj);
    }
  }
  objectBatch.clear();
  objectBatch_.swap(objectBatch);
  tree.clear();
  treeScratch_.swap(tree);
}

// ---- delayed calls -------------------------------------------------------------

void World::ScheduleCall(Component* target, const RoutineInfo& routine, float delay, float period) {
  // The routine is kept by pointer and must outlive the call, as those in a TypeOf table do. The
  // rising sequence number orders calls due at the same time.
  calls_.push_back(
      {target, &routine, time_.time + static_cast<double>(std::max(0.0f, delay)), period, callSeq_++, false});
}

// Flags entries without erasing them, because RunDueCalls holds indexes into calls_ while routines
// run.
void World::CancelCalls(const Component* target, const RoutineInfo* routine) {
  for (Call& c : calls_)
    if (c.target.Get() == target && (!routine || c.routine == routine)) c.cancelled = true;
}

// A one-time call is flagged before its routine runs, so from inside that routine it no longer
// counts.
bool World::HasCall(const Component* target, const RoutineInfo* routine) const {
  for (const Call& c : calls_)
    if (!c.cancelled && c.target.Get() == target && (!routine || c.routine == routine)) return true;
  return false;
}

size_t World::PendingCallCount() const {
  size_t n = 0;
  for (const Call& c : calls_) n += !c.cancelled && c.target;
  return n;
}

void World::RunDueCalls() {
  if (calls_.empty()) return;
  // The small margin absorbs rounding in the summed frame times.
  const double now = time_.time + 1e-9;
  const uint64_t seqLimit = callSeq_;  // calls made during this pass wait
  dueScratch_.clear();
  for (size_t i = 0; i < calls_.size(); ++i)
    if (!calls_[i].cancelled && calls_[i].due <= now && calls_[i].seq < seqLimit) dueScratch_.push_back(i);
  // Earlier due time first, then the order of scheduling: due 1.5 runs before due 2.0, and at 2.0
  // number 7 runs before number 9.
  std::sort(dueScratch_.begin(), dueScratch_.end(), [this](size_t a, size_t b) {
    const Call &x = calls_[a], &y = calls_[b];
    return x.due != y.due ? x.due < y.due : x.seq < y.seq;
  });
  for (size_t idx : dueScratch_) {
    // calls_ may grow during a call: re-read by index every time.
    if (calls_[idx].cancelled) continue;
    Component* target = calls_[idx].target.Get();
    if (!target) {
      calls_[idx].cancelled = true;
      continue;
    }
    const RoutineInfo* routine = calls_[idx].routine;
    // Settled before the call, so a routine can cancel its own repeats. The period is added to the
    // due time, not to now, to avoid drift: due 1.0 with period 0.5, run at 1.1, is next due at
    // 1.5. A late call catches up by one run per frame.
    if (calls_[idx].period > 0.0f)
      calls_[idx].due += calls_[idx].period;
    else
      calls_[idx].cancelled = true;
    routine->Call(target);
  }
  // Erased after the loop, as erasing earlier would shift the collected indexes.
  calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const Call& c) { return c.cancelled || !c.target; }),
               calls_.end());
}

// ---- frame --------------------------------------------------------------------

void World::AddSystem(WorldSystem* system) {
  if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}

void World::RemoveSystem(WorldSystem* system) {
  systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

void World::Step(float frameSeconds) {
  CurrentWorld() = this;
  if (frameSeconds < 0.0f) frameSeconds = 0.0f;
  // The cap applies before the scale: a 0.5 s frame with a maximum of 0.1 and a scale of 0.5
  // advances game time by 0.05. The unscaled times take the full 0.5.
  const float dt = std::min(frameSeconds, time_.maximumDeltaTime);
  const float scaled = dt * time_.timeScale;
  time_.unscaledDeltaTime = frameSeconds;
  time_.unscaledTime += frameSeconds;

  // 1. input (the app's coming to the front or going behind is input too)
  AppFocus::Dispatch();
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnInputPhase(*this);

  // 2. physics steps
  physicsAccumulator_ += scaled;
  const float step = time_.fixedDeltaTime;
  // With a step of 0.02, an accumulated 0.05 runs two steps and carries 0.01 over. The step must
  // be above zero, since subtracting it is what ends the loop.
  while (physicsAccumulator_ + 1e-7 >= step) {
    physicsAccumulator_ -= step;
    time_.inFixedStep = true;
    RunPass(kFixed, &Component::OnFixedUpdate);
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnPhysicsStep(*this, step);
    time_.fixedTime += step;
    ++time_.fixedStepCount;
    time_.inFixedStep = false;
  }
  // The margin in the loop test can let a step run slightly early and leave a tiny negative
  // remainder.
  if (physicsAccumulator_ < 0.0) physicsAccumulator_ = 0.0;

  // 3. per-frame
  time_.deltaTime = scaled;
  // Moves on after the physics steps, so OnFixedUpdate still sees the previous frame's time. A
  // zero-delay call made in OnUpdate is due in this same frame.
  time_.time += scaled;
  RunPass(kUpdate, &Component::OnUpdate);
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnAfterUpdate(*this);

  // 4. delayed calls
  RunDueCalls();

  // 5. late
  RunPass(kLate, &Component::OnLateUpdate);
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnLatePhase(*this);

  // 6. destroys
  if (!destroyQueue_.empty() || !componentDestroyQueue_.empty() || !timedDestroys_.empty()) ProcessDestroys();
  // Comes after the destroys so that the slots they emptied are closed too, and no pass is
  // running.
  CompactLists();
  ++time_.frameCount;
}

}  // namespace engine
