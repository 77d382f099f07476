#pragma once
// A component that writes every callback it gets into a shared log, so tests
// compare what happened with an expected event list.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace probe {

inline std::vector<std::string>& Events() {
  static std::vector<std::string> e;
  return e;
}

class Probe : public engine::Component {
  ZEM_COMPONENT(Probe)
  static void Declare(engine::TypeBuilder<Probe>& t) {
    t.Field("label", &Probe::label);
    t.Field("count", &Probe::count);
    t.Field("target", &Probe::target);
    t.Field("peers", &Probe::peers);
    t.Field("anyPart", &Probe::anyPart);
    t.Field("type", &Probe::type);
    t.Routine("Tick", &Probe::Tick);
    t.Routine("Once", &Probe::Once);
    t.Routine("StopSelf", &Probe::StopSelf);
    t.Routine("Schedule", &Probe::Schedule);
  }
  std::string label = "p";
  int count = 0;
  engine::Ref<engine::GameObject> target;
  std::vector<engine::Ref<Probe>> peers;
  engine::Ref<engine::Component> anyPart;  // a field typed by a base class
  int type = 0;                            // a field that shares the type key's name
  // Action run inside OnUpdate once, for mid-frame tests.
  std::function<void()> onUpdate;

  void Log(const std::string& what) { Events().push_back(label + "." + what); }
  void OnCreate() override { Log("create"); }
  void OnEnable() override { Log("enable"); }
  void OnStart() override { Log("start"); }
  void OnFixedUpdate() override { Log("fixed"); }
  void OnUpdate() override {
    Log("update");
    if (onUpdate) {
      auto f = std::move(onUpdate);
      onUpdate = nullptr;
      f();
    }
  }
  void OnLateUpdate() override { Log("late"); }
  void OnDisable() override { Log("disable"); }
  void OnDestroy() override { Log("destroy"); }

  void Tick() { Log("Tick@" + std::to_string(engine::Time::frameCount())); }
  void Once() { Log("Once@" + std::to_string(engine::Time::frameCount())); }
  void StopSelf() {
    ++count;
    Log("StopSelf" + std::to_string(count));
    if (count == 3) CancelInvoke("StopSelf");
  }
  void Schedule() {
    Log("Schedule");
    Invoke("Once", 0.0f);
  }
};

// Only a per-frame callback: to check the world lists types by what they override.
class UpdateOnly : public engine::Component {
  ZEM_COMPONENT(UpdateOnly)
  int updates = 0;
  void OnUpdate() override { ++updates; }
};

}  // namespace probe
