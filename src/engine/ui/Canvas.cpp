#include "engine/ui/Canvas.h"

#include "engine/ui/MeshEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace engine {

namespace {
std::vector<Canvas*>& LiveCanvases() {
  static std::vector<Canvas*> v;
  return v;
}
uint64_t& EnableCounter() {
  static uint64_t n = 0;
  return n;
}
}  // namespace

void Canvas::OnEnable() {
  enableSeq_ = ++EnableCounter();
  LiveCanvases().push_back(this);
}

Canvas::~Canvas() { OnDisable(); }

void Canvas::OnDisable() {
  auto& v = LiveCanvases();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void Canvas::CanvasesOf(const World& world, std::vector<Canvas*>& out) {
  out.clear();
  for (Canvas* c : LiveCanvases())
    if (&c->world() == &world) out.push_back(c);
  std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->enableSeq_ < b->enableSeq_;
  });
}

float Canvas::ScaleFactor(int w, int h) const {
  if (w <= 0 || h <= 0 || referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) return 1.0f;
  // Blending in log space keeps a 2x wider and 2x shorter screen at scale 1
  // when the match is 0.5, as a linear blend would not.
  const float lw = std::log2(static_cast<float>(w) / referenceResolution.x);
  const float lh = std::log2(static_cast<float>(h) / referenceResolution.y);
  if (fitInside) {
    const float fit = std::exp2(std::min(lw, lh));
    if (wideGrowth <= 1.0f || w * referenceResolution.y <= h * referenceResolution.x) return fit;
    const float shorter = static_cast<float>(std::min(w, h)) / std::min(referenceResolution.x, referenceResolution.y);
    return std::clamp(shorter, fit, fit * wideGrowth);
  }
  const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  return std::exp2(lw + (lh - lw) * m);
}

void Canvas::Rebuild() { Rebuild(Screen::width(), Screen::height(), Screen::safeInsets()); }

void Canvas::Rebuild(int w, int h, const ScreenInsets& in) {
  nodes_.clear();
  // Insets that leave less than a fifth of an axis are a bad setting, not a
  // notch: they are cut so the layout keeps some room.
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  const float l = std::clamp(in.left, 0.0f, fw * 0.4f), r = std::clamp(in.right, 0.0f, fw * 0.4f);
  const float t = std::clamp(in.top, 0.0f, fh * 0.4f), b = std::clamp(in.bottom, 0.0f, fh * 0.4f);
  const int sw = std::max(1, static_cast<int>(std::lround(fw - l - r)));
  const int sh = std::max(1, static_cast<int>(std::lround(fh - t - b)));
  scale_ = ScaleFactor(sw, sh);
  canvasSize_ = Vec2(fw, fh) / scale_;
  safe_ = {Vec2(l, b) / scale_, Vec2(fw - l - r, fh - t - b) / scale_};
  if (!gameObject()->activeInHierarchy()) return;
  const UiRect root{Vec2(0.0f), canvasSize_};
  const UiRect screen{Vec2(0.0f), Vec2(static_cast<float>(w), static_cast<float>(h))};
  UiNode self;
  self.object = gameObject();
  self.graphic = gameObject()->GetComponent<Graphic>();
  self.selectable = gameObject()->GetComponent<Selectable>();
  self.rect = screen;
  self.clip = screen;
  self.scale = Vec2(scale_);
  nodes_.push_back(self);
  for (Transform* child : transform().children())
    Walk(child->gameObject(), root, true, Vec2(scale_), Vec2(0.0f), screen, 1, 0);
}

// The part of r inside the safe area, per axis; a rectangle wholly outside on
// an axis becomes a line on the nearer safe edge, so what is anchored to a
// container at the very edge moves in with it.
UiRect Canvas::SafePart(const UiRect& r) const {
  const Vec2 lo = glm::clamp(r.min, safe_.min, safe_.max());
  const Vec2 hi = glm::clamp(r.max(), safe_.min, safe_.max());
  return {lo, glm::max(hi - lo, Vec2(0.0f))};
}

void Canvas::Walk(GameObject* obj, const UiRect& parentLocal, bool useSafe, Vec2 parentScale, Vec2 parentOffset,
                  const UiRect& clip, int depth, int parentNode) {
  if (!obj->activeInHierarchy()) return;
  UiRect local;
  Vec2 pivotAt;
  if (auto* rt = obj->GetComponent<RectTransform>()) {
    // Per axis: a full stretch that does not shrink spans the whole parent,
    // anything else is placed in the parent's safe part.
    UiRect frame = useSafe ? SafePart(parentLocal) : parentLocal;
    for (int i = 0; i < 2; ++i)
      if (rt->anchorMin[i] <= 0.0f && rt->anchorMax[i] >= 1.0f && rt->sizeDelta[i] >= 0.0f) {
        frame.min[i] = parentLocal.min[i];
        frame.size[i] = parentLocal.size[i];
      }
    local = rt->LocalRect(frame);
    pivotAt = local.min + local.size * rt->pivot;
  } else {
    // A plain object passes its parent's rectangle on, moved by its position.
    const Vec3 p = obj->transform().localPosition();
    local = {parentLocal.min + Vec2(p.x, p.y), parentLocal.size};
    pivotAt = local.center();
  }
  const Vec3 ls = obj->transform().localScale();
  const Vec2 k(ls.x, ls.y);
  const Vec2 scale = parentScale * k;
  const Vec2 offset = parentOffset + parentScale * pivotAt * (Vec2(1.0f) - k);

  UiNode n;
  n.object = obj;
  n.graphic = obj->GetComponent<Graphic>();
  n.selectable = obj->GetComponent<Selectable>();
  if (n.graphic)
    if (const MeshEffect* e = obj->GetComponent<MeshEffect>(); e && e->enabled()) n.effect = e;
  const Vec2 a = local.min * scale + offset;
  const Vec2 b = local.max() * scale + offset;
  n.rect = {glm::min(a, b), glm::abs(b - a)};
  n.clip = clip;
  n.scale = scale;
  n.depth = depth;
  n.parent = parentNode;
  const int index = static_cast<int>(nodes_.size());
  nodes_.push_back(n);

  UiRect childClip = clip;
  // A scrolled list moves its content past the edges on purpose: inside it
  // nothing is held to the safe area.
  bool childSafe = useSafe;
  if (auto* sv = obj->GetComponent<ScrollView>(); sv && sv->enabled()) {
    if (sv->clip) childClip = clip.Intersect(n.rect);
    childSafe = false;
  }
  for (Transform* child : obj->transform().children())
    Walk(child->gameObject(), local, childSafe, scale, offset, childClip, depth + 1, index);
}

const UiNode* Canvas::NodeOf(const GameObject* object) const {
  for (const UiNode& n : nodes_)
    if (n.object == object) return &n;
  return nullptr;
}

UiRect Canvas::ScreenRectOf(const GameObject* object) const {
  const UiNode* n = NodeOf(object);
  return n ? n->rect : UiRect{};
}

}  // namespace engine
