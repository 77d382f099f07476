/*
 * Runs state machines described in data. Build turns the names of states, clips, routines and
 * triggers into indexes and pointers once, and reports a name it cannot resolve as a UsageError.
 * After that SetTrigger only raises a flag; Advance takes the matching transition on its next run,
 * moves the state's time and handles the end of the state. Each change of state goes through
 * Enter, which restarts the time and poses the object.
 */
#include "engine/anim/Animator.h"

#include <nlohmann/json.hpp>

#include "engine/anim/Animation.h"

namespace engine {

namespace {
using nlohmann::json;

// A missing key leaves out as it is, so the caller must have put the default there.
void ReadText(const json& v, const char* key, std::string& out, DataReader& r) {
  if (!v.contains(key)) return;
  r.Push(key);
  ReadData(v[key], out, r);
  r.Pop();
}
template <class T>
void ReadValue(const json& v, const char* key, T& out, DataReader& r) {
  if (!v.contains(key)) return;
  r.Push(key);
  ReadData(v[key], out, r);
  r.Pop();
}
void OnlyKeys(const json& v, std::initializer_list<const char*> allowed, DataReader& r) {
  for (auto it = v.begin(); it != v.end(); ++it) {
    bool ok = false;
    for (const char* a : allowed) ok = ok || it.key() == a;
    if (!ok) {
      r.Push(it.key());
      r.Fail("unknown key");
    }
  }
}
// CurrentStateName returns a reference, so the name for "no state" has to outlive the call.
const std::string kNone;
}  // namespace

void FieldOps<AnimatorStateInfo>::Read(const json& v, AnimatorStateInfo& out, DataReader& r) {
  if (!v.is_object() || !v.contains("name")) r.Fail("expected a state {\"name\": ..., \"clip\": ...}");
  OnlyKeys(v, {"name", "clip", "length", "speed", "loop", "next", "onEnd"}, r);
  // Resets to the defaults first, since the reads below skip absent keys and would otherwise keep
  // old values.
  out = {};
  ReadText(v, "name", out.name, r);
  ReadText(v, "clip", out.clip, r);
  ReadValue(v, "length", out.length, r);
  ReadValue(v, "speed", out.speed, r);
  ReadValue(v, "loop", out.loop, r);
  ReadText(v, "next", out.next, r);
  ReadText(v, "onEnd", out.onEnd, r);
}

void FieldOps<AnimatorTransition>::Read(const json& v, AnimatorTransition& out, DataReader& r) {
  if (!v.is_object() || !v.contains("trigger") || !v.contains("to"))
    r.Fail("expected a transition {\"from\": ..., \"trigger\": ..., \"to\": ...}");
  OnlyKeys(v, {"from", "trigger", "to"}, r);
  out = {};
  ReadText(v, "from", out.from, r);
  ReadText(v, "trigger", out.trigger, r);
  ReadText(v, "to", out.to, r);
}

// Gives the index used for states and runtime_ alike, or -1. With two states of one name the first
// is found.
int Animator::FindState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

int Animator::FindTrigger(std::string_view name) const {
  for (size_t i = 0; i < triggerNames_.size(); ++i)
    if (triggerNames_[i] == name) return static_cast<int>(i);
  return -1;
}

void Animator::Build() {
  const std::string who = "animator on \"" + gameObject()->name + "\": ";
  if (library)
    if (auto* lib = library->GetComponent<ClipLibrary>())
      for (const ClipHandle& c : lib->clips) clips.push_back(c);
  // One entry per state at the same index; states must not be resized after this.
  runtime_.assign(states.size(), Runtime{});
  for (size_t i = 0; i < states.size(); ++i) {
    const AnimatorStateInfo& s = states[i];
    Runtime& rt = runtime_[i];
    if (!s.clip.empty()) {
      ClipHandle found;
      for (const ClipHandle& c : clips)
        if (c && c->name == s.clip) found = c;  // the last one of a name wins: own clips over the library's
      if (!found) throw UsageError(who + "state \"" + s.name + "\" names a clip \"" + s.clip + "\" it does not have");
      rt.binding.Bind(found, gameObject());
    }
    if (!s.next.empty()) {
      // Looks in the full list from the data, so a state may name one that comes later.
      rt.next = FindState(s.next);
      if (rt.next < 0)
        throw UsageError(who + "state \"" + s.name + "\" goes on to a state \"" + s.next + "\" it does not have");
    }
    if (!s.onEnd.empty()) {
      for (Component* c : gameObject()->Components())
        if (const RoutineInfo* ri = c->Type().FindRoutine(s.onEnd)) {
          rt.endTarget = c;
          rt.endRoutine = ri;
          break;
        }
      if (!rt.endRoutine) throw UsageError(who + "no component has a routine \"" + s.onEnd + "\"");
    }
  }
  triggerNames_.clear();
  bound_.clear();
  for (const AnimatorTransition& t : transitions) {
    // A from of -1 stands for any state, which is why an unknown name in "from" has to throw
    // rather than keep its -1.
    BoundTransition b{-1, -1, FindState(t.to)};
    if (!t.from.empty() && (b.from = FindState(t.from)) < 0)
      throw UsageError(who + "a transition leaves a state \"" + t.from + "\" it does not have");
    if (b.to < 0) throw UsageError(who + "a transition goes to a state \"" + t.to + "\" it does not have");
    // Transitions with the same trigger name share one flag: TriOpen, TriClose, TriOpen get the
    // indexes 0, 1, 0 and two flags in all.
    b.trigger = FindTrigger(t.trigger);
    if (b.trigger < 0) {
      b.trigger = static_cast<int>(triggerNames_.size());
      triggerNames_.push_back(t.trigger);
    }
    bound_.push_back(b);
  }
  triggers_.assign(triggerNames_.size(), false);
  built_ = true;
}

void Animator::OnCreate() {
  if (!built_) Build();
}

void Animator::OnEnable() {
  Animated::OnEnable();
  // Must come before Rebind, because Enter indexes runtime_, which Build fills.
  if (!built_) Build();
  Rebind();
}

void Animator::Rebind() {
  triggers_.assign(triggerNames_.size(), false);
  current_ = -1;
  if (!states.empty()) Enter(0);
}

void Animator::Enter(int state) {
  current_ = state;
  time_ = 0.0f;
  ended_ = false;
  // Shows the first pose in the same frame. A state without a clip has an empty binding, so the
  // object keeps the pose it had.
  runtime_[static_cast<size_t>(state)].binding.Sample(0.0f);
}

void Animator::SetTrigger(std::string_view trigger) {
  if (!built_) Build();  // an animator never shown yet still knows its triggers
  const int i = FindTrigger(trigger);
  if (i < 0)
    throw UsageError("animator on \"" + gameObject()->name + "\": no transition uses a trigger \"" +
                     std::string(trigger) + "\"");
  // Nothing moves yet; the flag waits for Advance, and setting it twice is the same as once.
  triggers_[static_cast<size_t>(i)] = true;
}

void Animator::ResetTrigger(std::string_view trigger) {
  if (!built_) Build();
  const int i = FindTrigger(trigger);
  if (i < 0)
    throw UsageError("animator on \"" + gameObject()->name + "\": no transition uses a trigger \"" +
                     std::string(trigger) + "\"");
  triggers_[static_cast<size_t>(i)] = false;
}

// Being const, this cannot build. A name that is unknown, or asked for before Build, gives false
// instead of an error.
bool Animator::GetTrigger(std::string_view trigger) const {
  const int i = FindTrigger(trigger);
  return i >= 0 && triggers_[static_cast<size_t>(i)];
}

const std::string& Animator::CurrentStateName() const {
  return current_ >= 0 ? states[static_cast<size_t>(current_)].name : kNone;
}

float Animator::CurrentStateLength() const {
  if (current_ < 0) return 0.0f;
  const Runtime& rt = runtime_[static_cast<size_t>(current_)];
  // A clip's own length wins over the length written in the state.
  return rt.binding.clip() ? rt.binding.clip()->length : states[static_cast<size_t>(current_)].length;
}

void Animator::Play(std::string_view state) {
  if (!built_) Build();
  const int i = FindState(state);
  if (i < 0) throw UsageError("animator on \"" + gameObject()->name + "\": no state \"" + std::string(state) + "\"");
  // Takes effect at once and leaves the triggers set, so one of them may move the animator on at
  // the next Advance.
  Enter(i);
}

void Animator::Advance(float seconds) {
  if (current_ < 0) return;
  // A fired trigger moves on at once, before time runs in the new state.
  for (const BoundTransition& t : bound_)
    if (triggers_[static_cast<size_t>(t.trigger)] && (t.from < 0 || t.from == current_)) {
      // Only the first match in data order is taken per frame. A trigger whose transition starts
      // elsewhere stays set: TriClose fired during "Open", with a transition from "Shown", is used
      // at the first Advance after "Shown" is entered.
      triggers_[static_cast<size_t>(t.trigger)] = false;
      Enter(t.to);
      break;
    }
  // Read only now, as a transition above may have changed the current state.
  const AnimatorStateInfo& info = states[static_cast<size_t>(current_)];
  Runtime& rt = runtime_[static_cast<size_t>(current_)];
  const float len = CurrentStateLength();
  const float from = time_;
  float to = from + seconds * info.speed;
  // Comes after the trigger check, so a state holding its last pose can still be left by a
  // trigger.
  if (ended_) return;  // holding the last pose
  // A state of length 0 with no next, end routine or loop never ends; its time just runs on. With
  // a next state it ends at its first Advance.
  if (to < len || (len <= 0.0f && info.next.empty() && !rt.endRoutine && !info.loop)) {
    time_ = to;
    rt.binding.Sample(to);
    rt.binding.FireEvents(from, to);
    return;
  }
  // The state's clip ends this frame.
  time_ = len;
  rt.binding.Sample(len);
  // Remembered because the end routine may itself change the state.
  const int state = current_;
  if (!rt.binding.FireEvents(from, len)) return;
  if (rt.endRoutine)
    if (Component* c = rt.endTarget.Get()) {
      rt.endRoutine->Call(c);
      // If the routine switched the object off or entered another state, that choice stands and
      // next is not followed.
      if (!gameObject()->activeInHierarchy() || current_ != state) return;
    }
  // Takes precedence over loop. Time past the end is dropped: with length 0.25 and to at 0.3, the
  // next state still starts at 0.
  if (rt.next >= 0) {
    Enter(rt.next);
  } else if (info.loop && len > 0.0f) {
    // A loop keeps the overshoot, so length 1 and to at 1.2 go on from 0.2.
    time_ = std::fmod(to, len);
    rt.binding.Sample(time_);
  } else {
    // Later frames stop at the ended_ check until Enter clears it, so the end routine does not run
    // again.
    ended_ = true;
  }
}

}  // namespace engine
