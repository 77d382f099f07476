/*
 * Turns handler entries read from data into calls on components, and gives the pointer-driven
 * elements their behaviour. FieldOps fills the UiHandler lists, OnCreate resolves them through
 * BindAll into BoundHandlers, and pointer or edit events later run those with RunAll. The shared
 * pressed_ and interactable flags decide the tint through ApplyTint. Slider and ScrollView work in
 * pixels from the Canvas nodes of the last layout, so dragging does nothing without a node.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

// ---- handlers ----------------------------------------------------------------

void FieldOps<UiHandler>::Read(const nlohmann::json& v, UiHandler& out, DataReader& r) {
  out = {};
  if (v.is_string()) {
    out.routine = v.get<std::string>();
    return;
  }
  // The lines below count on Fail not returning: indexing a const json object with a missing key
  // is undefined behaviour, and the key pushed in the loop for the message is not popped.
  if (!v.is_object() || !v.contains("routine"))
    r.Fail("expected a routine name or {\"target\": ..., \"routine\": \"Name\"}");
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it.key() != "target" && it.key() != "routine") {
      r.Push(it.key());
      r.Fail("unknown key; a handler takes: target, routine");
    }
  r.Push("routine");
  ReadData(v["routine"], out.routine, r);
  r.Pop();
  if (v.contains("target")) {
    r.Push("target");
    ReadData(v["target"], out.target, r);
    r.Pop();
  }
}

void FieldOps<std::vector<UiHandler>>::Read(const nlohmann::json& v, std::vector<UiHandler>& out, DataReader& r) {
  out.clear();
  if (!v.is_array()) {
    out.emplace_back();
    FieldOps<UiHandler>::Read(v, out.back(), r);
    return;
  }
  out.resize(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    r.Push(std::to_string(i));
    FieldOps<UiHandler>::Read(v[i], out[i], r);
    r.Pop();
  }
}

// Takes the first component, in the object's component order, whose type knows the routine; a
// later one with the same routine name is not reached.
void BoundHandler::Bind(const UiHandler& h, const Component& holder) {
  GameObject* target = h.target ? h.target.Get() : holder.gameObject();
  for (Component* c : target->Components())
    if (const RoutineInfo* ri = c->Type().FindRoutine(h.routine)) {
      component_ = c;
      routine_ = ri;
      return;
    }
  throw UsageError(std::string(holder.Type().Name()) + " on \"" + holder.gameObject()->name + "\": no component on \"" +
                   target->name + "\" has a routine \"" + h.routine + "\"");
}

// Does nothing once the component is gone. Bind sets routine_ together with component_, so it
// needs no check of its own.
void BoundHandler::Invoke() const {
  if (Component* c = component_.Get()) routine_->Call(c);
}

namespace {
void BindAll(const std::vector<UiHandler>& from, std::vector<BoundHandler>& to, const Component& holder) {
  to.clear();
  for (const UiHandler& h : from) {
    to.emplace_back();
    to.back().Bind(h, holder);
  }
}
// By index: a handler may add listeners or rebind while we run.
void RunAll(const std::vector<BoundHandler>& handlers) {
  for (size_t i = 0; i < handlers.size(); ++i) handlers[i].Invoke();
}
const UiNode* NodeFor(const Component& c) {
  const Canvas* canvas = c.gameObject()->GetComponentInParent<Canvas>();
  return canvas ? canvas->NodeOf(c.gameObject()) : nullptr;
}
}  // namespace

// ---- Selectable ----------------------------------------------------------------

Graphic* Selectable::Target() const {
  GameObject* obj = targetGraphic ? targetGraphic.Get() : gameObject();
  return obj->GetComponent<Graphic>();
}

void Selectable::ApplyTint() {
  if (Graphic* g = Target()) {
    // Disabled wins over pressed, and selectState carries the same choice. Code that writes
    // interactable directly leaves the old look until the next ApplyTint.
    g->tint = !interactable ? disabledColor : pressed_ ? pressedColor : normalColor;
    g->selectState = !interactable ? 2 : pressed_ ? 1 : 0;
  }
}

void Selectable::SetPressed(bool on) {
  pressed_ = on;
  ApplyTint();
}

void Selectable::SetInteractable(bool on) {
  interactable = on;
  if (!on) pressed_ = false;
  ApplyTint();
}

// An element hidden in mid-press would otherwise come back with pressed_ still set, as UiSystem
// drops such a press without a release event.
void Selectable::OnEnable() { SetPressed(false); }
void Selectable::OnDisable() { SetPressed(false); }

// ---- Button ---------------------------------------------------------------------

void Button::OnCreate() { BindAll(onClick, bound_, *this); }

void Button::Click() {
  if (!interactable) return;
  RunAll(bound_);
  for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i]();
}

void Button::OnPointerDown(Vec2) { SetPressed(interactable); }
// UiSystem tests interactable only when the press starts, so it is tested again here. Sliding off
// the button shows it released, sliding back shows it pressed.
void Button::OnPointerHold(Vec2, bool over) { SetPressed(interactable && over); }
void Button::OnPointerUp(Vec2, bool over) {
  SetPressed(false);
  if (over) Click();
}

// ---- Slider ---------------------------------------------------------------------

void Slider::OnCreate() {
  BindAll(onValueChanged, bound_, *this);
  // std::clamp needs its low bound not above the high one; ordering them allows a slider with
  // minValue above maxValue. No handler runs here.
  value = std::clamp(value, std::min(minValue, maxValue), std::max(minValue, maxValue));
  UpdateVisuals();
}

float Slider::NormalizedValue() const {
  // Equal limits give 0 instead of a division by zero. Reversed limits work: minValue 10, maxValue
  // 0 and value 2.5 give -7.5 / -10 = 0.75.
  return maxValue == minValue ? 0.0f : std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetValue(float v, bool notify) {
  v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
  // Value and visuals are up to date before the handlers run. An unchanged value runs none, so a
  // handler setting the same value again does not recurse.
  const bool changed = v != value;
  value = v;
  UpdateVisuals();
  if (changed && notify) RunAll(bound_);
}

void Slider::SetFromPointer(Vec2 p) {
  const UiNode* n = NodeFor(*this);
  if (!n) return;
  const int axis = vertical ? 1 : 0;
  if (n->rect.size[axis] <= 0.0f) return;
  // With rect.min 100 and size 200 along the axis, a pointer at 150 gives t = 0.25, which is 2.5
  // in a range of 0 to 10.
  const float t = std::clamp((p[axis] - n->rect.min[axis]) / n->rect.size[axis], 0.0f, 1.0f);
  SetValue(minValue + (maxValue - minValue) * t);
}

void Slider::UpdateVisuals() {
  const int axis = vertical ? 1 : 0;
  const float t = NormalizedValue();
  // The fill moves only its upper anchor and so grows from anchorMin; the handle gets both anchors
  // and travels without stretching.
  if (fillRect)
    if (auto* rt = fillRect->GetComponent<RectTransform>()) rt->anchorMax[axis] = t;
  if (handleRect)
    if (auto* rt = handleRect->GetComponent<RectTransform>()) rt->anchorMin[axis] = rt->anchorMax[axis] = t;
}

void Slider::OnPointerDown(Vec2 p) {
  if (!interactable) return;
  SetPressed(true);
  SetFromPointer(p);
}
void Slider::OnPointerHold(Vec2 p, bool) {
  if (interactable) SetFromPointer(p);
}
void Slider::OnPointerUp(Vec2, bool) { SetPressed(false); }

// ---- InputField -----------------------------------------------------------------

namespace {
// Lead byte first, then six bits in each continuation byte: 0x20ac becomes e2 82 ac.
void AppendUtf8(std::string& s, uint32_t cp) {
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xc0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xe0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    s += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    s += static_cast<char>(0xf0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    s += static_cast<char>(0x80 | (cp & 0x3f));
  }
}
size_t CodePoints(std::string_view s) {
  size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) ++n;
  return n;
}
void PopCodePoint(std::string& s) {
  while (!s.empty()) {
    const bool lead = (static_cast<unsigned char>(s.back()) & 0xc0) != 0x80;
    s.pop_back();
    if (lead) break;
  }
}
}  // namespace

void InputField::OnCreate() {
  BindAll(onEndEdit, bound_, *this);
  Refresh();
}

// Drops the focus without running onEndEdit; UiSystem notices through IsFocused and lets go of the
// field.
void InputField::OnDisable() {
  Selectable::OnDisable();
  focused_ = false;
  composition_.clear();
}

void InputField::SetComposition(std::string_view composing) {
  if (composition_ == composing) return;
  composition_.assign(composing);
  Refresh();
}

void InputField::Focus() {
  if (interactable) focused_ = true;
}

void InputField::EndEdit() {
  if (!focused_) return;
  // Cleared before the handlers run, so an EndEdit called from one of them returns at once. Text
  // still being composed is discarded.
  focused_ = false;
  composition_.clear();
  Refresh();
  RunAll(bound_);
}

void InputField::SetText(std::string_view t) {
  text.assign(t);
  Refresh();
}

void InputField::Type(const std::vector<uint32_t>& cps) {
  if (!focused_) return;
  // With characterLimit 3 and text "ab", typing c and d leaves "abc". SetText does not apply the
  // limit. Code points after a line end are dropped.
  for (uint32_t cp : cps) {
    if (cp == 8) {
      PopCodePoint(text);
    } else if (cp == 10 || cp == 13) {
      Refresh();
      EndEdit();
      return;
    } else if (cp >= 32 && (characterLimit <= 0 || CodePoints(text) < static_cast<size_t>(characterLimit))) {
      AppendUtf8(text, cp);
    }
  }
  Refresh();
}

void InputField::Refresh() {
  if (textComponent) textComponent->text = text + composition_;
  if (placeholder) {
    placeholder->color = placeholderColor;
    placeholder->gameObject()->SetActive(text.empty() && composition_.empty());
  }
}

void InputField::OnPointerUp(Vec2, bool over) {
  SetPressed(false);
  if (over) Focus();
}

// ---- ScrollView -----------------------------------------------------------------

void ScrollView::Range(Vec2& lo, Vec2& hi) const {
  lo = hi = Vec2(0.0f);
  const UiNode* view = NodeFor(*this);
  const Canvas* canvas = gameObject()->GetComponentInParent<Canvas>();
  if (!view || !content || !canvas) return;
  const UiNode* c = canvas->NodeOf(content->gameObject());
  if (!c) return;
  // In pixels: how far the content's min corner may move from where it is.
  for (int a = 0; a < 2; ++a) {
    // A viewport from 100 to 400 and content of size 500 with its min at -100 give limits of -100
    // and 100, so lo = 0 and hi = 200. Content smaller than the viewport gets equal limits, which
    // pins its max edge to the viewport's.
    const float minAllowed = view->rect.max()[a] - c->rect.size[a];
    const float maxAllowed = std::max(minAllowed, view->rect.min[a]);
    lo[a] = minAllowed - c->rect.min[a];
    hi[a] = maxAllowed - c->rect.min[a];
  }
}

void ScrollView::ScrollBy(Vec2 units) {
  const UiNode* view = NodeFor(*this);
  if (!view || !content) return;
  Vec2 lo, hi;
  Range(lo, hi);
  Vec2 px = units * view->scale;
  if (!horizontal) px.x = 0.0f;
  if (!vertical) px.y = 0.0f;
  px = glm::clamp(px, lo, hi);
  // Content positions are in the content's parent frame: undo the scale.
  const Vec2 cs = view->scale;
  const Vec2 delta(cs.x != 0.0f ? px.x / cs.x : 0.0f, cs.y != 0.0f ? px.y / cs.y : 0.0f);
  content->SetAnchoredPosition(content->anchoredPosition() + delta);
  // Range measures from laid-out rectangles, so another scroll before a rebuild would start from
  // the old place.
  if (Canvas* canvas = gameObject()->GetComponentInParent<Canvas>()) canvas->Rebuild();
}

Vec2 ScrollView::NormalizedPosition() const {
  Vec2 lo, hi;
  Range(lo, hi);
  // With lo = 0 and hi = 200 the result is 200 / 200 = 1; with lo = -200 and hi = 0 it is 0. An
  // axis without room to scroll reports 1.
  Vec2 n(0.0f);
  // Moving by lo shows the content's top/right end; by hi its bottom/left.
  for (int a = 0; a < 2; ++a) n[a] = hi[a] > lo[a] ? hi[a] / (hi[a] - lo[a]) : 1.0f;
  return n;
}

void ScrollView::SetNormalizedPosition(Vec2 n) {
  const UiNode* view = NodeFor(*this);
  if (!view) return;
  Vec2 lo, hi;
  Range(lo, hi);
  Vec2 px(0.0f);
  for (int a = 0; a < 2; ++a) px[a] = hi[a] - std::clamp(n[a], 0.0f, 1.0f) * (hi[a] - lo[a]);
  ScrollBy(Vec2(view->scale.x != 0 ? px.x / view->scale.x : 0, view->scale.y != 0 ? px.y / view->scale.y : 0));
}

void ScrollView::OnPointerDown(Vec2 p) { last_ = p; }

void ScrollView::OnPointerHold(Vec2 p, bool) {
  const UiNode* view = NodeFor(*this);
  if (!view || !interactable) return;
  const Vec2 d = p - last_;
  // Updated even when ScrollBy stops at an end, so reversing the drag moves the content at once.
  last_ = p;
  ScrollBy(Vec2(view->scale.x != 0 ? d.x / view->scale.x : 0, view->scale.y != 0 ? d.y / view->scale.y : 0));
}

// ---- TouchArea ------------------------------------------------------------------

void TouchArea::OnCreate() {
  BindAll(onPress, press_, *this);
  BindAll(onHold, hold_, *this);
  BindAll(onRelease, release_, *this);
}

void TouchArea::OnPointerDown(Vec2) {
  SetPressed(true);
  RunAll(press_);
}
// Runs wherever the pointer has moved to: neither the rectangle nor interactable is tested here.
void TouchArea::OnPointerHold(Vec2, bool) { RunAll(hold_); }
void TouchArea::OnPointerUp(Vec2, bool) {
  SetPressed(false);
  RunAll(release_);
}

}  // namespace engine
