#pragma once
// Animator state machines: named states that play a clip (or just last a
// length), transitions taken when a trigger is fired, and a follow-on state
// when a state's clip ends. A trigger stays set until a transition uses it
// or it is reset. In data files:
//   {"type": "Animator", "library": {"template": "DialogClips"},
//    "states": [{"name": "Hidden"}, {"name": "Open", "clip": "Open", "next": "Shown"},
//               {"name": "Shown"}, {"name": "Close", "clip": "Close", "onEnd": "DeactiveBox"}],
//    "transitions": [{"trigger": "TriOpen", "to": "Open"},
//                    {"from": "Shown", "trigger": "TriClose", "to": "Close"}]}
// A transition without "from" leaves any state. Enabling the animator (also
// by activating its object) puts it back in its first state with no trigger set.
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Animated.h"
#include "engine/anim/AnimationClip.h"

namespace engine {

struct AnimatorStateInfo {
  std::string name;
  std::string clip;     // a clip of the animator by name; "" for none
  float length = 0.0f;  // seconds, for a state without a clip
  float speed = 1.0f;
  bool loop = false;  // restart at the end instead of holding
  std::string next;   // state entered when this one ends; "" to stay
  std::string onEnd;  // routine called on this object when it ends
};
template <>
struct FieldOps<AnimatorStateInfo> {
  static void Read(const nlohmann::json& v, AnimatorStateInfo& out, DataReader& r);
  static void Copy(const AnimatorStateInfo& s, AnimatorStateInfo& d, const CopyMap&) { d = s; }
};

struct AnimatorTransition {
  std::string from;  // "" for any state
  std::string trigger;
  std::string to;
};
template <>
struct FieldOps<AnimatorTransition> {
  static void Read(const nlohmann::json& v, AnimatorTransition& out, DataReader& r);
  static void Copy(const AnimatorTransition& s, AnimatorTransition& d, const CopyMap&) { d = s; }
};

class Animator : public Animated {
  ZEM_COMPONENT(Animator)
  static void Declare(TypeBuilder<Animator>& t) {
    t.Field("clips", &Animator::clips);
    t.Field("library", &Animator::library);
    t.Field("states", &Animator::states);
    t.Field("transitions", &Animator::transitions);
    t.Field("unscaledTime", &Animator::unscaledTime);
  }
  std::vector<ClipHandle> clips;
  Ref<GameObject> library;  // an object with a ClipLibrary; its clips are added
  std::vector<AnimatorStateInfo> states;
  std::vector<AnimatorTransition> transitions;

  // Triggers by name; a name no transition uses is a UsageError.
  void SetTrigger(std::string_view trigger);
  void ResetTrigger(std::string_view trigger);
  bool GetTrigger(std::string_view trigger) const;
  // The current state.
  const std::string& CurrentStateName() const;
  bool IsInState(std::string_view state) const { return CurrentStateName() == state; }
  float CurrentStateTime() const { return time_; }
  float CurrentStateLength() const;
  // Jumps to a state at time 0 (UsageError when there is none).
  void Play(std::string_view state);
  // Back to the first state, no trigger set.
  void Rebind();

  void OnCreate() override;
  void OnEnable() override;
  void Advance(float seconds) override;

  // Binds states, clips and transitions now instead of at the first show,
  // so a pooled object shown in play allocates nothing.
  void Prepare() {
    if (!built_) Build();
  }

 private:
  struct Runtime {
    ClipBinding binding;  // empty when the state has no clip
    int next = -1;
    Ref<Component> endTarget;
    const RoutineInfo* endRoutine = nullptr;
  };
  int FindState(std::string_view name) const;
  int FindTrigger(std::string_view name) const;
  void Enter(int state);
  void Build();

  std::vector<Runtime> runtime_;
  std::vector<std::string> triggerNames_;
  std::vector<bool> triggers_;
  struct BoundTransition {
    int from, trigger, to;
  };
  std::vector<BoundTransition> bound_;
  int current_ = -1;
  float time_ = 0.0f;
  bool ended_ = false;
  bool built_ = false;
};

}  // namespace engine
