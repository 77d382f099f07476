/*
 * Stacks the active rows of a layout group by rewriting each row's rect transform, then sets the
 * group's own height.
 */
#include "engine/ui/Layout.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void VerticalLayoutGroup::Arrange() {
  float y = paddingTop;
  bool first = true;
  for (Transform* child : transform().children()) {
    GameObject* row = child->gameObject();
    if (!row->activeSelf()) continue;
    auto* rt = row->GetComponent<RectTransform>();
    if (!rt) continue;
    const auto* element = row->GetComponent<LayoutElement>();
    const float h = element ? element->preferredHeight : rt->sizeDelta.y;
    // Spacing precedes each placed row but the first: heights 80 and 40 with spacing 10 and
    // paddings of 5 put the rows at -5 and -95 and make the group 140 tall.
    if (!first) y += spacing;
    first = false;
    // Stretched across, hung from the top edge.
    rt->anchorMin = Vec2(0.0f, 1.0f);
    rt->anchorMax = Vec2(1.0f, 1.0f);
    rt->pivot = Vec2(0.5f, 1.0f);
    rt->sizeDelta = Vec2(0.0f, h);
    rt->SetAnchoredPosition(Vec2(0.0f, -y));
    y += h;
  }
  if (auto* own = GetComponent<RectTransform>()) own->sizeDelta.y = y + paddingBottom;
}

}  // namespace engine
