#pragma once
// The interface's input: each frame, in the input phase, lays out every
// canvas of the world and routes the pointer to the top-most element under
// it. A press goes to the nearest Selectable at or above the top-most hit
// element (a hit element with no Selectable above it swallows the press);
// the same element then gets hold events each frame and the release. A
// drag of more than dragThreshold pixels inside a scroll view hands the
// press to the scroll view. Typed text goes to the focused InputField.
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"

namespace engine {

class InputField;
struct InputState;

// What lies under a screen point.
struct UiHit {
  Canvas* canvas = nullptr;
  const UiNode* node = nullptr;   // the top-most element hit; valid until the next layout
  Selectable* handler = nullptr;  // who takes a press there (may be non-interactable)
};

class UiSystem : public WorldSystem {
 public:
  // Adds itself to the world; removes itself when destroyed.
  explicit UiSystem(World& world);
  ~UiSystem() override;

  void OnInputPhase(World& world) override;
  void OnObjectDestroyed(GameObject* object) override;

  // Lays out every canvas for the current Screen size. The input phase does
  // it on frames with a finger down, held or lifted.
  void Layout();
  // The top-most element at a screen point (pixels, origin bottom-left),
  // using the last layout. False when nothing is hit.
  bool HitTest(Vec2 pixels, UiHit& hit) const;
  // The interactable handler that a press at the point would reach, or null.
  Selectable* HandlerAt(Vec2 pixels) const;

  // Where a finger would press the shown control called `name` (an object
  // name, or a tail of its path: "MessageSetting/ButtonClose"): the centre
  // of its visible rectangle, in pixels. Lays out first. False, with why,
  // when no such control is shown, it is covered or it takes no presses.
  bool FindControl(const std::string& name, Vec2& centre, std::string& why);

  InputField* Focused() const;
  Selectable* Pressed() const { return pressed_.Get(); }

  float dragThreshold = 10.0f;  // pixels

 private:
  // Hands typed text to the focused field, dropping a focus that went away.
  void ForwardTyping(const InputState& in);

  World& world_;
  std::vector<Canvas*> canvases_;  // valid during the input phase only
  Ref<Selectable> pressed_;
  Ref<Selectable> scroller_;  // enclosing scroll view of the press, if any
  Ref<InputField> focused_;
  Vec2 pressAt_{0.0f};
  bool dragging_ = false;
};

}  // namespace engine
