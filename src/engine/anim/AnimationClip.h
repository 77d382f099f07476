#pragma once
// Clips as data: keyframed local position, rotation (Euler degrees), scale,
// colour and shown flag of the animated object or of its named descendants,
// plus routines called by registered name at given times. In data files:
//   {"name": "Open", "length": 0.25, "wrap": "Once",
//    "curves": [{"path": "Box", "property": "scale", "keys": [[0, [0, 0, 1]], [0.25, [1, 1, 1]]]},
//               {"path": "", "property": "color", "keys": [[0, "#ffffff00"], [0.25, "#ffffffff"]]}],
//    "events": [{"time": 0.25, "routine": "DeactiveBox"}]}
// "path" is "" for the animated object itself, else a child path "A/B".
// Values between keys are linear; before the first key and after the last
// the end value holds. A clip without curves is just a length (the hero's
// many moves, for a model that has no parts to move). Clips are shared,
// read-only, between every copy of a template.
//
// Sections: WrapMode | AnimationClip | clip fields in data | ClipBinding.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

// Once: stops at the end (and rewinds). Loop: starts over. ClampForever:
// holds the last pose and keeps playing.
enum class WrapMode { Once, Loop, ClampForever };
template <>
struct EnumNames<WrapMode> {
  static const std::vector<std::string>* Get();
};

enum class ClipProperty { Position, Rotation, Scale, Color, Active };

struct ClipKey {
  float time = 0.0f;
  Vec4 value{0.0f};
};

struct ClipCurve {
  std::string path;
  ClipProperty property = ClipProperty::Position;
  std::vector<ClipKey> keys;  // by rising time
  Vec4 Evaluate(float t) const;
};

struct ClipEvent {
  float time = 0.0f;
  std::string routine;
};

struct AnimationClip {
  std::string name;
  float length = 0.0f;  // seconds; 0 in data means "the last key's time"
  WrapMode wrap = WrapMode::Once;
  std::vector<ClipCurve> curves;
  std::vector<ClipEvent> events;  // by rising time
};

using ClipHandle = std::shared_ptr<const AnimationClip>;

// Reads a clip; DataError (through the reader) on anything malformed.
template <>
struct FieldOps<ClipHandle> {
  static void Read(const nlohmann::json& v, ClipHandle& out, DataReader& r);
  static void Copy(const ClipHandle& src, ClipHandle& dst, const CopyMap&) { dst = src; }
};

// A clip tied to one animated object: the curves' targets found once, the
// events' routines resolved on the object's components.
class ClipBinding {
 public:
  // Throws UsageError for a path that is not there or a routine that no
  // component of `root` registered.
  void Bind(const ClipHandle& clip, GameObject* root);
  const AnimationClip* clip() const { return clip_.get(); }
  // Poses the targets at clip time t (seconds, not wrapped).
  void Sample(float t) const;
  // Calls the routines of events with from < time <= to (from < 0 includes
  // time 0). Returns false when a routine switched the object off.
  bool FireEvents(float from, float to) const;

 private:
  ClipHandle clip_;
  GameObject* root_ = nullptr;
  std::vector<Ref<GameObject>> targets_;  // one per curve
  struct BoundEvent {
    Ref<Component> component;
    const RoutineInfo* routine;
  };
  std::vector<BoundEvent> events_;  // one per clip event
};

}  // namespace engine
