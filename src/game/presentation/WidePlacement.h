#pragma once
// A second placement of an interface element for landscape screens: while
// the screen is wider than tall the element takes these anchors, pivot,
// position and size; on a portrait screen it keeps the ones of its layout.
// Pages built for the 480 x 800 column use it to spread into two columns;
// what only one of the two shapes needs (a page's tabs, where landscape shows
// both of its lists at once) is shown on that shape only.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/base/Modules.h"

class WidePlacement : public engine::Component {
  ZEM_COMPONENT(WidePlacement)
  static void Declare(engine::TypeBuilder<WidePlacement>& t) {
    t.Field("anchorMin", &WidePlacement::anchorMin)
        .Field("anchorMax", &WidePlacement::anchorMax)
        .Field("pivot", &WidePlacement::pivot)
        .Field("position", &WidePlacement::position)
        .Field("sizeDelta", &WidePlacement::sizeDelta)
        .Field("tallOnly", &WidePlacement::tallOnly)
        .Field("wideOnly", &WidePlacement::wideOnly)
        .Field("showWhenWide", &WidePlacement::showWhenWide);
  }

  engine::Vec2 anchorMin{0.5f, 0.5f};
  engine::Vec2 anchorMax{0.5f, 0.5f};
  engine::Vec2 pivot{0.5f, 0.5f};
  engine::Vec3 position{0.0f};
  engine::Vec2 sizeDelta{100.0f, 100.0f};
  ObjectList tallOnly;      // shown on portrait screens only
  ObjectList wideOnly;      // shown on landscape screens only
  ObjectList showWhenWide;  // shown on turning to landscape, left as they are on turning back

  // Places the element for a screen of w x h pixels (tests call it; the
  // component does so each frame for the current screen).
  void Apply(int screenWidth, int screenHeight);
  void OnCreate() override;
  void OnLateUpdate() override;

 private:
  struct Placement {
    engine::Vec2 anchorMin, anchorMax, pivot, sizeDelta;
    engine::Vec3 position;
  };
  Placement tall_{};
  bool wide_ = false;
};
