#pragma once
// Interface elements that take the pointer: the Selectable base, buttons,
// sliders, text inputs, scroll views and the full-screen touch area.
// The interface system (UiSystem) hands them press, hold and release; each
// decides what that means.
//
// Sections: UiHandler | Selectable | Button | Slider | InputField |
// ScrollView | TouchArea.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// A call bound in data: a routine by registered name on a component of
// `target` (the holder's own object when target is null). In data:
//   {"target": {"ref": "Dialog"}, "routine": "ButtonCloseClick"}  or just
//   "ButtonCloseClick" for the holder's own object.
// Resolved when the holder is created; an unknown routine is a UsageError.
struct UiHandler {
  Ref<GameObject> target;
  std::string routine;
};
template <>
struct FieldOps<UiHandler> {
  static void Read(const nlohmann::json& v, UiHandler& out, DataReader& r);
  static void Copy(const UiHandler& src, UiHandler& dst, const CopyMap& m) {
    dst.routine = src.routine;
    dst.target = m.Remap(src.target.Get());
  }
};

// A handler list also takes a single handler in data.
template <>
struct FieldOps<std::vector<UiHandler>> {
  static void Read(const nlohmann::json& v, std::vector<UiHandler>& out, DataReader& r);
  static void Copy(const std::vector<UiHandler>& src, std::vector<UiHandler>& dst, const CopyMap& m) {
    dst.resize(src.size());
    for (size_t i = 0; i < src.size(); ++i) FieldOps<UiHandler>::Copy(src[i], dst[i], m);
  }
};

// A resolved UiHandler: call it with Invoke().
class BoundHandler {
 public:
  // Finds the component on `target` (or `holder`'s object) that registered
  // the routine. Throws UsageError naming both when there is none.
  void Bind(const UiHandler& h, const Component& holder);
  void Invoke() const;
  bool IsBound() const { return routine_ != nullptr; }

 private:
  Ref<Component> component_;
  const RoutineInfo* routine_ = nullptr;
};

class Selectable : public Component {
 public:
  static constexpr const char* kTypeName = "Selectable";
  template <class B>
  static void DeclareBase(B& t) {
    t.Field("interactable", &Selectable::interactable);
    t.Field("targetGraphic", &Selectable::targetGraphic);
    t.Field("normalColor", &Selectable::normalColor);
    t.Field("pressedColor", &Selectable::pressedColor);
    t.Field("disabledColor", &Selectable::disabledColor);
  }
  // A non-interactable element still blocks taps but does nothing.
  bool interactable = true;
  // Object whose first Graphic is tinted; null: this object.
  Ref<GameObject> targetGraphic;
  Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  void SetInteractable(bool on);
  bool IsPressed() const { return pressed_; }

  // Pointer events from the interface system, in screen pixels. `over` says
  // whether the pointer is inside this element's rectangle.
  virtual void OnPointerDown(Vec2 /*pixels*/) {}
  virtual void OnPointerHold(Vec2 /*pixels*/, bool /*over*/) {}
  virtual void OnPointerUp(Vec2 /*pixels*/, bool /*over*/) {}
  // The press went to a scroll view's drag: no click will follow.
  virtual void OnPointerCancel() {}
  // Whether a drag of this press may be taken over by an enclosing scroll view.
  virtual bool PassesDrag() const { return true; }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  void SetPressed(bool on);
  void ApplyTint();
  Graphic* Target() const;
  bool pressed_ = false;
};

// Runs its handlers when tapped: pressed and released over it.
class Button : public Selectable {
  ZEM_COMPONENT(Button)
  static void Declare(TypeBuilder<Button>& t) {
    DeclareBase(t);
    t.Field("onClick", &Button::onClick);
  }
  std::vector<UiHandler> onClick;

  // Extra handlers from code, run after the data-bound ones.
  void AddListener(std::function<void()> f) { listeners_.push_back(std::move(f)); }
  void RemoveAllListeners() { listeners_.clear(); }
  // Runs the handlers as a tap would (does nothing when not interactable).
  void Click();
  // Room for the handlers bound at its creation, taken ahead: a pooled
  // button first shown in play then allocates nothing.
  void Prepare() { bound_.reserve(onClick.size()); }

  void OnCreate() override;
  void OnPointerDown(Vec2 p) override;
  void OnPointerHold(Vec2 p, bool over) override;
  void OnPointerUp(Vec2 p, bool over) override;
  void OnPointerCancel() override { SetPressed(false); }

 private:
  std::vector<BoundHandler> bound_;
  std::vector<std::function<void()>> listeners_;
};

// A value between minValue and maxValue set by dragging along the rectangle.
class Slider : public Selectable {
  ZEM_COMPONENT(Slider)
  static void Declare(TypeBuilder<Slider>& t) {
    DeclareBase(t);
    t.Field("minValue", &Slider::minValue);
    t.Field("maxValue", &Slider::maxValue);
    t.Field("value", &Slider::value);
    t.Field("vertical", &Slider::vertical);
    t.Field("fillRect", &Slider::fillRect);
    t.Field("handleRect", &Slider::handleRect);
    t.Field("onValueChanged", &Slider::onValueChanged);
  }
  float minValue = 0.0f;
  float maxValue = 1.0f;
  float value = 0.0f;
  bool vertical = false;
  Ref<GameObject> fillRect;    // its anchorMax follows the value
  Ref<GameObject> handleRect;  // its anchors follow the value
  std::vector<UiHandler> onValueChanged;

  float NormalizedValue() const;
  // Sets the value (cut to the range); runs the handlers when it changed
  // and notify is true.
  void SetValue(float v, bool notify = true);

  void OnCreate() override;
  void OnPointerDown(Vec2 p) override;
  void OnPointerHold(Vec2 p, bool over) override;
  void OnPointerUp(Vec2 p, bool over) override;
  bool PassesDrag() const override { return false; }

 private:
  void SetFromPointer(Vec2 p);
  void UpdateVisuals();
  std::vector<BoundHandler> bound_;
};

// A one-line text input. A tap focuses it; while focused the typed text of
// each frame is added (code point 8 deletes the last character, 10 or 13
// ends the edit). A tap elsewhere ends the edit too.
class InputField : public Selectable {
  ZEM_COMPONENT(InputField)
  static void Declare(TypeBuilder<InputField>& t) {
    DeclareBase(t);
    t.Field("text", &InputField::text);
    t.Field("characterLimit", &InputField::characterLimit);
    t.Field("textComponent", &InputField::textComponent);
    t.Field("placeholder", &InputField::placeholder);
    t.Field("placeholderColor", &InputField::placeholderColor);
    t.Field("onEndEdit", &InputField::onEndEdit);
  }
  std::string text;         // UTF-8
  int characterLimit = 0;   // code points; 0: no limit
  Ref<Text> textComponent;  // shows `text`
  Ref<Text> placeholder;    // shown while text is empty
  Color placeholderColor{0.5f, 0.5f, 0.5f, 1.0f};
  std::vector<UiHandler> onEndEdit;

  bool IsFocused() const { return focused_; }
  void Focus();
  void EndEdit();
  void SetText(std::string_view t);
  // Adds typed code points (used by the interface system each frame).
  void Type(const std::vector<uint32_t>& codePoints);
  // Shows text an input method is still composing after the typed text
  // (not part of `text` until it is typed).
  void SetComposition(std::string_view composing);

  void OnCreate() override;
  void OnDisable() override;
  void OnPointerUp(Vec2 p, bool over) override;

 private:
  void Refresh();
  std::vector<BoundHandler> bound_;
  bool focused_ = false;
  std::string composition_;
};

// A viewport (this object's rectangle, which clips what lies below it)
// over a larger content rectangle moved by dragging. The content's anchored
// position is kept so that the content covers the viewport where it can.
class ScrollView : public Selectable {
  ZEM_COMPONENT(ScrollView)
  static void Declare(TypeBuilder<ScrollView>& t) {
    DeclareBase(t);
    t.Field("content", &ScrollView::content);
    t.Field("horizontal", &ScrollView::horizontal);
    t.Field("vertical", &ScrollView::vertical);
    t.Field("clip", &ScrollView::clip);
  }
  Ref<RectTransform> content;
  bool horizontal = false;
  bool vertical = true;
  bool clip = true;

  // 0..1 along each axis: (0,0) bottom-left of the content shown, (0,1) top.
  Vec2 NormalizedPosition() const;
  void SetNormalizedPosition(Vec2 n);
  // Moves the content by a drag of `canvasUnits`, kept inside its range.
  void ScrollBy(Vec2 canvasUnits);

  void OnPointerDown(Vec2 p) override;
  void OnPointerHold(Vec2 p, bool over) override;
  bool PassesDrag() const override { return false; }

 private:
  // The content's scroll range along each axis, in canvas units.
  void Range(Vec2& lo, Vec2& hi) const;
  Vec2 last_{0.0f};
};

// The full-screen touch area of the running game: calls its handlers on
// press, on every frame the pointer stays down (moved or not), and on release.
class TouchArea : public Selectable {
  ZEM_COMPONENT(TouchArea)
  static void Declare(TypeBuilder<TouchArea>& t) {
    DeclareBase(t);
    t.Field("onPress", &TouchArea::onPress);
    t.Field("onHold", &TouchArea::onHold);
    t.Field("onRelease", &TouchArea::onRelease);
  }
  std::vector<UiHandler> onPress;
  std::vector<UiHandler> onHold;
  std::vector<UiHandler> onRelease;

  void OnCreate() override;
  void OnPointerDown(Vec2 p) override;
  void OnPointerHold(Vec2 p, bool over) override;
  void OnPointerUp(Vec2 p, bool over) override;
  bool PassesDrag() const override { return false; }

 private:
  std::vector<BoundHandler> press_, hold_, release_;
};

}  // namespace engine
