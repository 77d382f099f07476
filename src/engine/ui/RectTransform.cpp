/*
 * Places an element's rectangle within its parent's from anchors, size and pivot, with the
 * anchored position held in the transform's local x and y.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

UiRect UiRect::Intersect(const UiRect& o) const {
  const Vec2 lo = glm::max(min, o.min);
  const Vec2 hi = glm::min(max(), o.max());
  // Rectangles that do not overlap give a size of zero, not a negative one.
  return {lo, glm::max(hi - lo, Vec2(0.0f))};
}

Vec2 RectTransform::anchoredPosition() const {
  const Vec3 p = transform().localPosition();
  return {p.x, p.y};
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
  const Vec3 old = transform().localPosition();
  transform().SetLocalPosition({p.x, p.y, old.z});
}

void RectTransform::StretchToParent() {
  anchorMin = Vec2(0.0f);
  anchorMax = Vec2(1.0f);
  sizeDelta = Vec2(0.0f);
}

UiRect RectTransform::LocalRect(const UiRect& parent) const {
  const Vec2 aMin = parent.min + anchorMin * parent.size;
  const Vec2 aMax = parent.min + anchorMax * parent.size;
  // Parent from 0 to 100, anchors 0 and 1, sizeDelta -20, pivot 0.5, position 0: size 80, pivot at
  // 50, left edge at 10.
  const Vec2 size = (aMax - aMin) + sizeDelta;
  const Vec2 pivotAt = aMin + (aMax - aMin) * pivot + anchoredPosition();
  return {pivotAt - size * pivot, size};
}

}  // namespace engine
