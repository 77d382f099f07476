/*
 * Routes the pointer and typed text to interface elements, one input phase at a time. While the
 * pointer is in use, Layout refreshes canvases_, HitTest picks the element, and pressed_ keeps its
 * handler until the release, unless a drag passes the press to scroller_. focused_ is set after a
 * release and read by ForwardTyping, which runs last on both paths. FindControl uses the same
 * layout and hit test to tell where a named control can be pressed, or why it cannot.
 */
#include "engine/ui/UiSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace engine {

// The world must outlive this object, since the destructor calls back into it.
UiSystem::UiSystem(World& world) : world_(world) { world_.AddSystem(this); }

UiSystem::~UiSystem() { world_.RemoveSystem(this); }

// The list holds plain pointers, and the destroyed object may carry one of those canvases. HitTest
// then finds nothing until the next Layout.
void UiSystem::OnObjectDestroyed(GameObject*) { canvases_.clear(); }

void UiSystem::Layout() {
  Canvas::CanvasesOf(world_, canvases_);
  for (Canvas* c : canvases_) c->Rebuild();
}

bool UiSystem::HitTest(Vec2 p, UiHit& hit) const {
  hit = {};
  for (auto ci = canvases_.rbegin(); ci != canvases_.rend(); ++ci) {
    const auto& nodes = (*ci)->Nodes();
    for (auto ni = nodes.rbegin(); ni != nodes.rend(); ++ni) {
      const UiNode& n = *ni;
      const bool target =
          (n.graphic && n.graphic->enabled() && n.graphic->raycastTarget) || (n.selectable && n.selectable->enabled());
      if (!target || !n.rect.Contains(p) || !n.clip.Contains(p)) continue;
      hit.canvas = *ci;
      hit.node = &n;
      // The press belongs to the nearest enabled Selectable at or above the hit.
      for (int i = static_cast<int>(&n - nodes.data()); i >= 0; i = nodes[static_cast<size_t>(i)].parent) {
        Selectable* s = nodes[static_cast<size_t>(i)].selectable;
        if (s && s->enabled()) {
          hit.handler = s;
          break;
        }
      }
      return true;
    }
  }
  return false;
}

Selectable* UiSystem::HandlerAt(Vec2 p) const {
  UiHit hit;
  if (!HitTest(p, hit) || !hit.handler || !hit.handler->interactable) return nullptr;
  return hit.handler;
}

InputField* UiSystem::Focused() const { return focused_.Get(); }

namespace {
bool Over(Selectable* s, Vec2 p) {
  const Canvas* canvas = s->gameObject()->GetComponentInParent<Canvas>();
  const UiNode* n = canvas ? canvas->NodeOf(s->gameObject()) : nullptr;
  return n && n->rect.Contains(p) && n->clip.Contains(p);
}
}  // namespace

void UiSystem::OnInputPhase(World&) {
  const InputState& in = Input::S();
  const Vec2 p = in.pointer;
  // Only a finger on the screen needs the layout; most frames have none.
  if (!in.pointerDown && !in.pointerHeld && !in.pointerUp && !pressed_) {
    ForwardTyping(in);
    return;
  }
  Layout();

  // A press whose element went away or was switched off ends silently.
  if (pressed_ && !pressed_->IsActiveAndEnabled()) pressed_.Reset();

  if (in.pointerDown) {
    pressed_.Reset();
    scroller_.Reset();
    dragging_ = false;
    pressAt_ = p;
    UiHit hit;
    Selectable* h = HitTest(p, hit) ? hit.handler : nullptr;
    if (h && !h->interactable) h = nullptr;
    // The old field ends its edit before the new element sees the press, so its onEndEdit handlers
    // run first.
    if (InputField* f = focused_.Get(); f && f != h) {
      focused_.Reset();
      f->EndEdit();
    }
    if (h) {
      pressed_ = h;
      if (h->PassesDrag())
        for (Transform* t = h->transform().parent(); t; t = t->parent())
          if (auto* sv = t->gameObject()->GetComponent<ScrollView>(); sv && sv->enabled() && sv->interactable) {
            scroller_ = sv;
            break;
          }
      h->OnPointerDown(p);
    }
  } else if (in.pointerHeld && pressed_) {
    if (!dragging_ && scroller_ && glm::length(p - pressAt_) > dragThreshold) {
      // The finger is dragging a list, not tapping the item under it.
      dragging_ = true;
      pressed_->OnPointerCancel();
      pressed_ = scroller_.Get();
      // Starting the scroll view at pressAt_ makes its first hold cover the whole distance:
      // pressed at y 100 and now at 112, the content moves 12 pixels if its range allows, not just
      // the last step.
      pressed_->OnPointerDown(pressAt_);
    }
    if (Selectable* s = pressed_.Get()) s->OnPointerHold(p, Over(s, p));
  }

  // Not an else branch: a finger that goes down and up within one frame still gives a full tap.
  if (in.pointerUp && pressed_) {
    Selectable* s = pressed_.Get();
    pressed_.Reset();
    s->OnPointerUp(p, Over(s, p));
    if (auto* f = dynamic_cast<InputField*>(s); f && f->IsFocused()) focused_ = f;
  }

  ForwardTyping(in);
}

namespace {
// Whether the object's path ends with the names of `path` ("A/B").
bool PathEndsWith(const GameObject* o, const std::string& path) {
  // For "A/B" the loop compares the object's name with B, then its parent's with A; names must
  // match whole. Testing end for 0 keeps end - 1 from wrapping around.
  size_t end = path.size();
  const Transform* t = &o->transform();
  while (true) {
    const size_t slash = end == 0 ? std::string::npos : path.rfind('/', end - 1);
    const size_t begin = slash == std::string::npos ? 0 : slash + 1;
    if (!t || t->gameObject()->name.compare(0, std::string::npos, path, begin, end - begin) != 0) return false;
    if (slash == std::string::npos) return true;
    end = slash;
    t = t->parent();
  }
}

// On a 480 wide screen an element from x 400 to 600 is visible from 400 to 480, so FindControl
// answers 440, not the element's own centre of 500.
bool Visible(const UiNode& n, Vec2 screen, UiRect& visible) {
  visible = n.rect.Intersect(n.clip).Intersect(UiRect{Vec2(0.0f), screen});
  return visible.size.x > 0.0f && visible.size.y > 0.0f;
}
}  // namespace

bool UiSystem::FindControl(const std::string& name, Vec2& centre, std::string& why) {
  Layout();
  const Vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  const std::vector<UiNode>* foundIn = nullptr;
  const UiNode* found = nullptr;
  UiRect visible;
  // The top-most one first: later canvases, then later nodes, are on top.
  for (auto ci = canvases_.rbegin(); ci != canvases_.rend() && !found; ++ci) {
    const auto& nodes = (*ci)->Nodes();
    for (auto ni = nodes.rbegin(); ni != nodes.rend(); ++ni)
      if (PathEndsWith(ni->object, name) && Visible(*ni, screen, visible)) {
        found = &*ni;
        foundIn = &nodes;
        break;
      }
  }
  if (!found) {
    why = "no control of that name is shown";
    std::string shown;
    int listed = 0;
    for (Canvas* c : canvases_)
      for (const UiNode& n : c->Nodes()) {
        UiRect v;
        if (!n.selectable || !n.selectable->enabled() || !n.selectable->interactable || !Visible(n, screen, v))
          continue;
        // Only what a press would reach: not the buttons under a dialog.
        UiHit over;
        if (!HitTest(v.center(), over) || over.handler != n.selectable) continue;
        // A repeated name is skipped and not counted. The 17th distinct name raises listed past 16
        // without being added, which brings the ", ..." ending.
        if (shown.find(" " + n.object->name + ",") != std::string::npos || ++listed > 16) continue;
        shown += " " + n.object->name + ",";
      }
    if (!shown.empty()) {
      shown.pop_back();
      why += " (shown:" + shown + (listed > 16 ? ", ..." : "") + ")";
    }
    return false;
  }
  centre = visible.center();
  // A press there goes to the nearest Selectable at or above the control.
  Selectable* own = nullptr;
  for (int i = static_cast<int>(found - foundIn->data()); i >= 0 && !own; i = (*foundIn)[static_cast<size_t>(i)].parent)
    if (Selectable* s = (*foundIn)[static_cast<size_t>(i)].selectable; s && s->enabled()) own = s;
  if (!own) return true;  // a plain element: the tap lands on whatever is there, as a finger's
  UiHit hit;
  // Only this one point is tested, so a control counts as covered even when an edge of it is still
  // free.
  if (!HitTest(centre, hit) || hit.handler != own) {
    why = "it is covered by " +
          (hit.node ? "\"" + hit.node->object->name + "\"" : std::string("nothing that takes taps"));
    return false;
  }
  if (!own->interactable) {
    why = "it is shown but takes no presses now";
    return false;
  }
  return true;
}

void UiSystem::ForwardTyping(const InputState& in) {
  if (InputField* f = focused_.Get()) {
    if (!f->IsFocused() || !f->IsActiveAndEnabled()) {
      focused_.Reset();
    } else {
      if (!in.typed.empty()) f->Type(in.typed);
      // Type may have ended the edit at a line end, so the focus is checked again before the
      // composition is passed on.
      if (f->IsFocused())
        f->SetComposition(in.composition);
      else
        focused_.Reset();
    }
  }
  // Written after this frame's focus changes are settled, so it matches the field that is focused
  // now.
  Input::S().textInputWanted = static_cast<bool>(focused_.Get());
}

}  // namespace engine
