#pragma once
// Placement of an interface element inside its parent's rectangle.
//
// Units are canvas units: the 480 x 800 reference screen, scaled to the real
// screen by the Canvas. The anchored position is the object's local
// position (x, y), so clips and game code move elements through the plain
// Transform; the local scale (x, y) scales the element about its pivot.
// Rotation is drawn by nobody and ignored by layout and hit tests.
#include "engine/core/Component.h"

namespace engine {

// An axis-aligned rectangle: min corner and size.
struct UiRect {
  Vec2 min{0.0f};
  Vec2 size{0.0f};
  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }
  // Overlap of two rectangles (empty size when they do not meet).
  UiRect Intersect(const UiRect& o) const;
};

class RectTransform : public Component {
  ZEM_COMPONENT(RectTransform)
  static void Declare(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin);
    t.Field("anchorMax", &RectTransform::anchorMax);
    t.Field("pivot", &RectTransform::pivot);
    t.Field("sizeDelta", &RectTransform::sizeDelta);
  }
  // Anchors as fractions of the parent rectangle (0,0 bottom-left, 1,1
  // top-right). Equal anchors give a fixed size of sizeDelta; spread anchors
  // stretch, sizeDelta then adds to the stretched size.
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  // The point of the element that sits on the anchored position, as a
  // fraction of its own size.
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100.0f, 100.0f};

  // Anchored position: offset of the pivot from the anchors' reference point.
  Vec2 anchoredPosition() const;
  void SetAnchoredPosition(Vec2 p);
  // Full stretch over the parent (anchors 0..1, no size delta).
  void StretchToParent();

  // Own rectangle in the parent's unscaled frame, given the parent's rectangle.
  UiRect LocalRect(const UiRect& parentRect) const;
};

}  // namespace engine
