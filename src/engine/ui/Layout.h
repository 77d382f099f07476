#pragma once
// Rows that stack themselves: a layout element gives an object a preferred
// height, and a vertical layout group on its parent places the shown
// children one under the other from the top, each at its preferred height
// (or its own height without an element), and makes itself as tall as they
// are, so a scroll view over it scrolls exactly over the rows.
#include "engine/core/Component.h"

namespace engine {

class LayoutElement : public Component {
  ZEM_COMPONENT(LayoutElement)
  static void Declare(TypeBuilder<LayoutElement>& t) { t.Field("preferredHeight", &LayoutElement::preferredHeight); }
  float preferredHeight = 80.0f;  // canvas units
};

class VerticalLayoutGroup : public Component {
  ZEM_COMPONENT(VerticalLayoutGroup)
  static void Declare(TypeBuilder<VerticalLayoutGroup>& t) {
    t.Field("spacing", &VerticalLayoutGroup::spacing);
    t.Field("paddingTop", &VerticalLayoutGroup::paddingTop);
    t.Field("paddingBottom", &VerticalLayoutGroup::paddingBottom);
  }
  float spacing = 0.0f;
  float paddingTop = 0.0f;
  float paddingBottom = 0.0f;

  // Places the rows now (it also does so late in every frame).
  void Arrange();
  void OnStart() override { Arrange(); }
  void OnLateUpdate() override { Arrange(); }
};

}  // namespace engine
