#pragma once
// The fold button of a list row: unfolds the row to show its longer
// description, or folds it back, over a few physics steps; unfolding one
// row folds the one that was open. The row (the button's grandparent) holds
// the layout element whose preferred height moves. While a row unfolds the
// list's scroll view holds still.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {
class LayoutElement;
class ScrollView;
}  // namespace engine

class ButtonDownItem : public engine::Component {
  ZEM_COMPONENT(ButtonDownItem)
  static void Declare(engine::TypeBuilder<ButtonDownItem>& t);

  engine::Ref<engine::GameObject> listItems;  // its direct children are the rows
  float minHeightItem = 80.0f;
  float maxHeightItem = 160.0f;
  int timeRun = 10;  // physics steps of a fold or an unfold
  bool statusOpen = false;
  engine::Ref<engine::GameObject> objParent;     // content pulled along while unfolding (optional)
  engine::Ref<engine::GameObject> myScrollrect;  // the list's scroll view (optional)
  float pointWorld = -1.0f;                      // touch height (reference units) below which the content is pulled
  // The row's longer description: shown once the row is unfolded, hidden as
  // it starts to fold (optional).
  engine::Ref<engine::GameObject> objDetail;

  void OnCreate() override;
  void ButtonClick();
  void ButtonDown();
  void ButtonUp();
  void CloseItemOther();
  void TurnOffEffectScroll();
  void TurnOnEffectScroll();
  void OnFixedUpdate() override;

  bool Animating() const { return mesRun_; }

 private:
  engine::LayoutElement* layoutEdit_ = nullptr;
  bool originScroll_ = true;
  float stepRun_ = 8.0f;
  bool mesRun_ = false;
  int runTime_ = 0;
  int typeRun_ = 1;
  bool pullUp_ = false;
};
