#pragma once
// The root of an interface: scales the 480 x 800 reference layout to the
// screen and keeps, after each Rebuild, the flat list of its shown elements
// in drawing order (parents before children, siblings in order; later ones
// are drawn on top). The screen's safe area (clear of a notch or rounded
// corners) holds the layout: a fitting canvas fits it there, and anything
// placed against an edge or centred keeps to it; only what stretches over the
// whole of its parent on an axis (backgrounds, dimmers) reaches under the
// notch on that axis. The renderer draws Nodes() as they are; the interface
// system hit-tests them from the back of the list.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Input.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Graphic;
class Selectable;
class MeshEffect;

// One shown object of a canvas, with its placement on the screen.
struct UiNode {
  GameObject* object = nullptr;
  Graphic* graphic = nullptr;          // first Graphic on the object, or null
  Selectable* selectable = nullptr;    // first Selectable on the object, or null
  const MeshEffect* effect = nullptr;  // first enabled MeshEffect beside the graphic, or null
  UiRect rect;                         // screen pixels, origin bottom-left
  UiRect clip;                         // screen pixels: draw and hit only inside
  Vec2 scale{1.0f};                    // canvas scale times local scales up the tree
  int depth = 0;                       // tree depth below the canvas
  int parent = -1;                     // index of the nearest shown ancestor node
};

class Canvas : public Component {
  ZEM_COMPONENT(Canvas)
  static void Declare(TypeBuilder<Canvas>& t) {
    t.Field("referenceResolution", &Canvas::referenceResolution);
    t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    t.Field("sortingOrder", &Canvas::sortingOrder);
    t.Field("fitInside", &Canvas::fitInside);
    t.Field("wideGrowth", &Canvas::wideGrowth);
  }
  Vec2 referenceResolution{480.0f, 800.0f};
  // 0 fits the width, 1 the height, between blends them (logarithmically).
  float matchWidthOrHeight = 0.5f;
  // True: the whole reference layout fits on any screen, tall or wide (the
  // smaller of the width and height scales; matchWidthOrHeight is unused),
  // and elements anchored to an edge move out to it.
  bool fitInside = false;
  // With fitInside, on a screen wider than the reference the height alone
  // would set the scale and the interface would look small beside the view:
  // the scale may then grow up to this factor past the fit, towards the one
  // that maps the screen's shorter side to the reference's. 1 keeps the fit
  // (a canvas whose middle must hold its whole height, such as dialogs).
  float wideGrowth = 1.0f;
  // Canvases are drawn in rising order; the highest gets taps first.
  int sortingOrder = 0;

  // Pixels per canvas unit for a screen (or its safe area) of w x h pixels.
  float ScaleFactor(int screenWidth, int screenHeight) const;
  // Lays out every shown element for the current Screen size and safe area.
  void Rebuild();
  // Lays out for an explicit screen size and safe area (tests, render targets).
  void Rebuild(int screenWidth, int screenHeight, const ScreenInsets& insets = {});
  // Shown elements after the last Rebuild, in drawing order.
  const std::vector<UiNode>& Nodes() const { return nodes_; }
  // The node of an object after the last Rebuild; null when not shown.
  const UiNode* NodeOf(const GameObject* object) const;
  // Screen rectangle of an element after the last Rebuild (empty if hidden).
  UiRect ScreenRectOf(const GameObject* object) const;
  // Size of the canvas in canvas units after the last Rebuild.
  Vec2 CanvasSize() const { return canvasSize_; }
  // The safe area in canvas units after the last Rebuild.
  UiRect SafeRect() const { return safe_; }
  float LastScale() const { return scale_; }

  ~Canvas() override;
  void OnEnable() override;
  void OnDisable() override;

  // Every enabled canvas of a world, by sorting order, then enabling order.
  static void CanvasesOf(const World& world, std::vector<Canvas*>& out);

 private:
  void Walk(GameObject* obj, const UiRect& parentLocal, bool useSafe, Vec2 parentScale, Vec2 parentOffset,
            const UiRect& clip, int depth, int parentNode);
  UiRect SafePart(const UiRect& r) const;
  std::vector<UiNode> nodes_;
  Vec2 canvasSize_{0.0f};
  UiRect safe_;
  float scale_ = 1.0f;
  uint64_t enableSeq_ = 0;
};

}  // namespace engine
