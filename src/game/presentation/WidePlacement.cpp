/*
 * Swaps an element between its portrait placement, captured at creation, and the landscape one
 * held in its fields. OnCreate and OnLateUpdate both go through Apply, which acts only when the
 * shape changes.
 */
#include "game/presentation/WidePlacement.h"

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/ui/RectTransform.h"
#include "game/base/UiControl.h"

void WidePlacement::OnCreate() {
  // The layout's own placement is the portrait one.
  if (auto* rt = GetComponent<engine::RectTransform>())
    tall_ = {rt->anchorMin, rt->anchorMax, rt->pivot, rt->sizeDelta, transform().localPosition()};
  // Placed before the page's first frame is drawn.
  Apply(engine::Screen::width(), engine::Screen::height());
}

void WidePlacement::Apply(int w, int h) {
  const bool wide = w > h;
  // A square screen counts as portrait. Since wide_ starts false, a portrait start returns here
  // and leaves the lists and the layout untouched.
  if (wide == wide_) return;
  wide_ = wide;
  for (const GameObjectRef& o : tallOnly) UiControl::SetActive(o.Get(), !wide);
  for (const GameObjectRef& o : wideOnly) UiControl::SetActive(o.Get(), wide);
  if (wide)
    for (const GameObjectRef& o : showWhenWide) UiControl::SetActive(o.Get(), true);
  auto* rt = GetComponent<engine::RectTransform>();
  // The lists above are switched even for an object without a rect.
  if (!rt) return;
  const Placement p = wide ? Placement{anchorMin, anchorMax, pivot, sizeDelta, position} : tall_;
  rt->anchorMin = p.anchorMin;
  rt->anchorMax = p.anchorMax;
  rt->pivot = p.pivot;
  rt->sizeDelta = p.sizeDelta;
  transform().SetLocalPosition(p.position);
}

void WidePlacement::OnLateUpdate() { Apply(engine::Screen::width(), engine::Screen::height()); }
