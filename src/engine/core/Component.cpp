/*
 * Turns a component's enable switch and its named routine calls into requests to the world, which
 * keeps the schedule. Names are resolved through the type's routine table first, so an unknown one
 * throws before anything is scheduled or cancelled.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  World& w = owner_->world();
  // The flag is already stored here; on an inactive object or during a batch no callback runs from
  // this call.
  if (!owner_->activeInHierarchy() || w.InBatch()) return;
  if (on)
    w.ActivateComponent(this);
  else
    w.DeactivateComponent(this);
}

bool Component::IsActiveAndEnabled() const { return live_; }

const RoutineInfo& Component::RequireRoutine(std::string_view routine) const {
  const RoutineInfo* r = Type().FindRoutine(routine);
  if (!r) throw UsageError("component " + Type().Name() + " has no routine named \"" + std::string(routine) + "\"");
  return *r;
}

void Component::Invoke(std::string_view routine, float delay) {
  world().ScheduleCall(this, RequireRoutine(routine), delay, 0.0f);
}

void Component::InvokeRepeating(std::string_view routine, float delay, float period) {
  // Written as a negated comparison so that NaN is refused along with zero and negatives.
  if (!(period > 0.0f)) throw UsageError("InvokeRepeating of \"" + std::string(routine) + "\" needs a period above 0");
  world().ScheduleCall(this, RequireRoutine(routine), delay, period);
}

void Component::CancelInvoke(std::string_view routine) { world().CancelCalls(this, &RequireRoutine(routine)); }

// A null routine stands for all of this component's calls.
void Component::CancelInvoke() { world().CancelCalls(this, nullptr); }

bool Component::IsInvoking(std::string_view routine) const { return world().HasCall(this, &RequireRoutine(routine)); }

bool Component::IsInvoking() const { return world().HasCall(this, nullptr); }

void Component::CallRoutine(std::string_view routine) { RequireRoutine(routine).Call(this); }

}  // namespace engine
