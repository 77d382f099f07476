/*
 * Turns clip data into shared read-only clips and applies them to game objects. FieldOps reads and
 * checks the JSON, ClipBinding::Bind resolves a clip's paths and routine names against one object,
 * and Sample and FireEvents then work per frame without any lookup by path or routine name. The
 * bound lists run parallel to the clip's curves and events, so an index into one is an index into
 * the other. That holds because a clip is not changed once it has been read.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"

namespace engine {

// The order must match the WrapMode enumerators, since the reader casts the result of the name
// lookup straight to the enum.
const std::vector<std::string>* EnumNames<WrapMode>::Get() {
  static const std::vector<std::string> n = {"Once", "Loop", "ClampForever"};
  return &n;
}

Vec4 ClipCurve::Evaluate(float t) const {
  if (keys.empty()) return Vec4(0.0f);
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // The two checks above leave t strictly between the first and last key, so both neighbours
  // exist. With keys 0 at time 0 and 1 at time 0.25, t = 0.1 gives f = 0.4 and the value 0.4.
  // Where two keys share a time, the later one counts from that time on, which makes a step.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const ClipKey& k) { return x < k.time; });
  const ClipKey& b = *it;
  const ClipKey& a = *(it - 1);
  const float span = b.time - a.time;
  const float f = span > 0.0f ? (t - a.time) / span : 1.0f;
  return a.value + (b.value - a.value) * f;
}

// ---- reading clips ------------------------------------------------------------

namespace {

using nlohmann::json;

// Same order as the ClipProperty enumerators, for the same cast.
const std::vector<std::string> kProperties = {"position", "rotation", "scale", "color", "active"};

void OnlyKeys(const json& v, std::initializer_list<const char*> allowed, DataReader& r) {
  for (auto it = v.begin(); it != v.end(); ++it) {
    bool ok = false;
    for (const char* a : allowed) ok = ok || it.key() == a;
    if (!ok) {
      std::string all;
      for (const char* a : allowed) all += (all.empty() ? "" : ", ") + std::string(a);
      // Pushes the bad key so that the failure points at it. The readers here count on Fail not
      // returning: there is no Pop after it, and the code that follows uses the values just
      // checked.
      r.Push(it.key());
      r.Fail("unknown key; expected one of: " + all);
    }
  }
}

// Packs any property into a Vec4 so that one curve type serves them all. Active becomes 1 or 0 in
// x, or a plain number, and Sample compares it with 0.5; the three-part properties leave w at 0.
Vec4 ReadValue(const json& v, ClipProperty p, DataReader& r) {
  switch (p) {
    case ClipProperty::Color: {
      Vec4 c;
      ReadData(v, c, r);
      return c;
    }
    case ClipProperty::Active: {
      if (v.is_boolean()) return Vec4(v.get<bool>() ? 1.0f : 0.0f);
      float f;
      ReadData(v, f, r);
      return Vec4(f);
    }
    default: {
      Vec3 x;
      ReadData(v, x, r);
      return Vec4(x, 0.0f);
    }
  }
}

}  // namespace

void FieldOps<ClipHandle>::Read(const json& v, ClipHandle& out, DataReader& r) {
  if (!v.is_object()) r.Fail("expected a clip {\"name\": ..., \"length\": ..., \"curves\": [...]}");
  // A "comment" key is accepted but not stored.
  OnlyKeys(v, {"name", "length", "wrap", "curves", "events", "comment"}, r);
  // Built aside and handed to out only at the very end, so out never holds a half-read clip.
  auto clip = std::make_shared<AnimationClip>();
  if (!v.contains("name")) r.Fail("a clip needs a \"name\"");
  r.Push("name");
  ReadData(v["name"], clip->name, r);
  r.Pop();
  if (v.contains("wrap")) {
    r.Push("wrap");
    clip->wrap = static_cast<WrapMode>(ReadEnumData(v["wrap"], EnumNames<WrapMode>::Get(), r));
    r.Pop();
  }
  // The latest key time over all curves, used as the length when the data gives none. Event times
  // do not count towards it.
  float lastKey = 0.0f;
  if (v.contains("curves")) {
    r.Push("curves");
    const size_t n = DataArraySize(v["curves"], r);
    for (size_t i = 0; i < n; ++i) {
      r.Push(std::to_string(i));
      const json& c = DataArrayAt(v["curves"], i);
      if (!c.is_object()) r.Fail("expected a curve {\"path\": ..., \"property\": ..., \"keys\": [...]}");
      OnlyKeys(c, {"path", "property", "keys"}, r);
      ClipCurve curve;
      if (c.contains("path")) {
        r.Push("path");
        ReadData(c["path"], curve.path, r);
        r.Pop();
      }
      if (!c.contains("property")) r.Fail("a curve needs a \"property\"");
      r.Push("property");
      // Has to be known before the keys, because it decides how ReadValue reads each value.
      curve.property = static_cast<ClipProperty>(ReadEnumData(c["property"], &kProperties, r));
      r.Pop();
      if (!c.contains("keys")) r.Fail("a curve needs \"keys\": [[time, value], ...]");
      r.Push("keys");
      const size_t nk = DataArraySize(c["keys"], r);
      for (size_t k = 0; k < nk; ++k) {
        r.Push(std::to_string(k));
        const json& key = DataArrayAt(c["keys"], k);
        if (!key.is_array() || key.size() != 2) r.Fail("expected a key [time, value]");
        ClipKey ck;
        r.Push("0");
        ReadData(key[0], ck.time, r);
        r.Pop();
        // Evaluate's binary search needs sorted keys. Equal times pass, as a step needs them.
        if (!curve.keys.empty() && ck.time < curve.keys.back().time) r.Fail("keys must come in rising time");
        r.Push("1");
        ck.value = ReadValue(key[1], curve.property, r);
        r.Pop();
        curve.keys.push_back(ck);
        lastKey = std::max(lastKey, ck.time);
        r.Pop();
      }
      r.Pop();
      clip->curves.push_back(std::move(curve));
      r.Pop();
    }
    r.Pop();
  }
  if (v.contains("events")) {
    r.Push("events");
    const size_t n = DataArraySize(v["events"], r);
    for (size_t i = 0; i < n; ++i) {
      r.Push(std::to_string(i));
      const json& e = DataArrayAt(v["events"], i);
      if (!e.is_object() || !e.contains("routine")) r.Fail("expected an event {\"time\": t, \"routine\": \"Name\"}");
      OnlyKeys(e, {"time", "routine"}, r);
      ClipEvent ev;
      if (e.contains("time")) {
        r.Push("time");
        ReadData(e["time"], ev.time, r);
        r.Pop();
      }
      r.Push("routine");
      ReadData(e["routine"], ev.routine, r);
      r.Pop();
      clip->events.push_back(ev);
      r.Pop();
    }
    r.Pop();
    // FireEvents walks the list in order, so sorting makes routines run by time; the stable sort
    // keeps events of equal time in data order.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
  }
  clip->length = lastKey;
  if (v.contains("length")) {
    r.Push("length");
    ReadData(v["length"], clip->length, r);
    if (clip->length < 0.0f) r.Fail("a clip length cannot be negative");
    r.Pop();
  }
  // An explicit length of 0 means the same as no length: curves ending at 0.25 and 0.4 give 0.4.
  if (clip->length == 0.0f) clip->length = lastKey;
  out = std::move(clip);
}

// ---- binding ---------------------------------------------------------------------

void ClipBinding::Bind(const ClipHandle& clip, GameObject* root) {
  clip_ = clip;
  root_ = root;
  // The same binding may be bound again, as when Animation::AddClip replaces a clip, so the old
  // targets and events must go first.
  targets_.clear();
  events_.clear();
  if (!clip) return;
  for (const ClipCurve& c : clip->curves) {
    GameObject* target = root;
    if (!c.path.empty()) {
      Transform* t = root->transform().Find(c.path);
      if (!t)
        throw UsageError("clip \"" + clip->name + "\" on \"" + root->name + "\": no child at path \"" + c.path + "\"");
      target = t->gameObject();
    }
    // Exactly one entry per curve, the object itself for an empty path, because Sample pairs them
    // by index.
    targets_.emplace_back(target);
  }
  for (const ClipEvent& e : clip->events) {
    BoundEvent be{nullptr, nullptr};
    for (Component* comp : root->Components())
      if (const RoutineInfo* ri = comp->Type().FindRoutine(e.routine)) {
        // The first component that has the routine gets the call; later ones with the same name
        // are ignored.
        be = {comp, ri};
        break;
      }
    if (!be.routine)
      throw UsageError("clip \"" + clip->name + "\" on \"" + root->name + "\": no component has a routine \"" +
                       e.routine + "\"");
    events_.push_back(be);
  }
}

void ClipBinding::Sample(float t) const {
  if (!clip_) return;
  for (size_t i = 0; i < targets_.size(); ++i) {
    GameObject* g = targets_[i].Get();
    // The target is gone, so only its curve is skipped.
    if (!g) continue;
    const ClipCurve& c = clip_->curves[i];
    const Vec4 v = c.Evaluate(t);
    switch (c.property) {
      case ClipProperty::Position:
        g->transform().SetLocalPosition(Vec3(v));
        break;
      case ClipProperty::Rotation:
        g->transform().SetLocalEulerAngles(Vec3(v));
        break;
      case ClipProperty::Scale:
        g->transform().SetLocalScale(Vec3(v));
        break;
      case ClipProperty::Color:
        // A Graphic takes the colour if there is one; the Renderer is coloured only without it.
        if (auto* gr = g->GetComponent<Graphic>())
          gr->color = v;
        else if (auto* rr = g->GetComponent<Renderer>())
          rr->color = v;
        break;
      case ClipProperty::Active:
        // The animated object itself is left alone, and SetActive is called only on a change.
        // Values are interpolated first, so keys false at 0 and true at 1 show the child from 0.5
        // on.
        if (g != root_ && g->activeSelf() != (v.x >= 0.5f)) g->SetActive(v.x >= 0.5f);
        break;
    }
  }
}

bool ClipBinding::FireEvents(float from, float to) const {
  if (!clip_) return true;
  for (size_t i = 0; i < events_.size(); ++i) {
    const float et = clip_->events[i].time;
    // The start is left out and the end is included, so frames covering (0, 0.1] and (0.1, 0.2]
    // fire an event at 0.1 once.
    if (!(et > from && et <= to) && !(from < 0.0f && et == 0.0f)) continue;
    if (Component* c = events_[i].component.Get()) events_[i].routine->Call(c);
    // Checked after each event in range, so the remaining routines are not called on an object
    // that has just been switched off.
    if (!root_->activeInHierarchy()) return false;
  }
  return true;
}

}  // namespace engine
