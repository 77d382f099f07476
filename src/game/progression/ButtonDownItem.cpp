/*
 * Animates the folding of a list row by moving its layout element's preferred height a little on
 * each physics step. ButtonDown and ButtonUp only set the direction and raise mesRun_;
 * OnFixedUpdate does the moving, then settles the height, the arrow and statusOpen. While mesRun_
 * is up, further taps on this button are ignored. Opening a row also asks the other open rows in
 * the list to fold.
 */
#include "game/progression/ButtonDownItem.h"

#include "engine/core/Input.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"

void ButtonDownItem::Declare(engine::TypeBuilder<ButtonDownItem>& t) {
  t.Field("listItems", &ButtonDownItem::listItems)
      .Field("minHeightItem", &ButtonDownItem::minHeightItem)
      .Field("maxHeightItem", &ButtonDownItem::maxHeightItem)
      .Field("timeRun", &ButtonDownItem::timeRun)
      .Field("objParent", &ButtonDownItem::objParent)
      .Field("myScrollrect", &ButtonDownItem::myScrollrect)
      .Field("pointWorld", &ButtonDownItem::pointWorld)
      .Field("objDetail", &ButtonDownItem::objDetail)
      .Routine("ButtonClick", &ButtonDownItem::ButtonClick)
      .Routine("ButtonDown", &ButtonDownItem::ButtonDown)
      .Routine("ButtonUp", &ButtonDownItem::ButtonUp);
}

namespace {
engine::ScrollView* ScrollOf(const engine::Ref<engine::GameObject>& o) {
  return o.Get() ? o->GetComponent<engine::ScrollView>() : nullptr;
}
}  // namespace

void ButtonDownItem::OnCreate() {
  // Remembered so that TurnOnEffectScroll restores the list's own setting; a view that was not
  // interactable stays that way.
  if (engine::ScrollView* scroll = ScrollOf(myScrollrect)) originScroll_ = scroll->interactable;
  // With the defaults this is (160 - 80) / 10 = 8 units a step. A timeRun of 0 skips the division,
  // and the first physics step goes straight to the final height.
  stepRun_ = timeRun > 0 ? (maxHeightItem - minHeightItem) / static_cast<float>(timeRun) : 0.0f;
  engine::Transform* parent = transform().parent();
  engine::Transform* row = parent ? parent->parent() : nullptr;
  // Null when the row has no layout element; the button then still changes its arrow, detail and
  // state, without moving the height.
  layoutEdit_ = row ? row->gameObject()->GetComponent<engine::LayoutElement>() : nullptr;
}

void ButtonDownItem::ButtonClick() {
  if (statusOpen)
    ButtonUp();
  else
    ButtonDown();
}

void ButtonDownItem::ButtonDown() {
  if (mesRun_) return;
  typeRun_ = 1;
  mesRun_ = true;
  runTime_ = 0;
  TurnOffEffectScroll();
  const float screenHeight = static_cast<float>(engine::Screen::height());
  // Scales the touch from pixels to reference units: a touch halfway up the screen gives half of
  // KTCScenes.y. The default pointWorld of -1 lies below any on-screen touch, so the content is
  // not pulled.
  const float touchY =
      screenHeight > 0.0f ? engine::Input::mousePosition().y * Modules::KTCScenes.y / screenHeight : 0.0f;
  pullUp_ = touchY < pointWorld;
  CloseItemOther();
}

void ButtonDownItem::ButtonUp() {
  if (mesRun_) return;
  typeRun_ = -1;
  mesRun_ = true;
  runTime_ = 0;
  // Hidden before the row shrinks, whereas unfolding shows it only at full height.
  if (engine::GameObject* d = objDetail.Get()) d->SetActive(false);
}

void ButtonDownItem::CloseItemOther() {
  engine::GameObject* list = listItems.Get();
  if (!list) return;
  for (engine::Transform* child : list->transform().children()) {
    // Relies on each row holding its button at AllElements/ButDown; rows built otherwise are
    // skipped.
    engine::Transform* elements = child->Find("AllElements");
    engine::Transform* button = elements ? elements->Find("ButDown") : nullptr;
    auto* other = button ? button->gameObject()->GetComponent<ButtonDownItem>() : nullptr;
    if (!other || other == this) continue;
    if (other->statusOpen && !other->mesRun_) other->ButtonUp();
  }
}

void ButtonDownItem::TurnOffEffectScroll() {
  if (engine::ScrollView* scroll = ScrollOf(myScrollrect)) scroll->SetInteractable(false);
}

void ButtonDownItem::TurnOnEffectScroll() {
  if (engine::ScrollView* scroll = ScrollOf(myScrollrect)) scroll->SetInteractable(originScroll_);
}

void ButtonDownItem::OnFixedUpdate() {
  if (!mesRun_) return;
  // With timeRun 10, ten calls move the row and the eleventh falls through to the settling below.
  if (runTime_ < timeRun) {
    runTime_ += 1;
    if (layoutEdit_) layoutEdit_->preferredHeight += static_cast<float>(typeRun_) * stepRun_;
    // Runs only while unfolding, since ButtonUp does not set pullUp_ and statusOpen stays false
    // until the end. The content rises by the same step as the row grows.
    if (engine::GameObject* content = objParent.Get(); content && !statusOpen && pullUp_) {
      if (auto* rt = content->GetComponent<engine::RectTransform>()) {
        const engine::Vec2 at = rt->anchoredPosition();
        rt->SetAnchoredPosition(engine::Vec2(0.0f, at.y + static_cast<float>(typeRun_) * stepRun_));
      }
    }
    return;
  }
  if (typeRun_ > 0) {
    // Sets the exact height, so rounding from the repeated additions cannot build up over many
    // folds.
    if (layoutEdit_) layoutEdit_->preferredHeight = maxHeightItem;
    statusOpen = true;
    TurnOnEffectScroll();
    UiControl::SetText(Modules::GetChildObject(gameObject(), "Arrow"), "^");
    if (engine::GameObject* d = objDetail.Get()) d->SetActive(true);
  } else {
    if (layoutEdit_) layoutEdit_->preferredHeight = minHeightItem;
    statusOpen = false;
    UiControl::SetText(Modules::GetChildObject(gameObject(), "Arrow"), "v");
  }
  mesRun_ = false;
  pullUp_ = false;
}
