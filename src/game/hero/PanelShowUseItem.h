#pragma once
// The countdown of one running timed power-up, a panel under the run
// screen's `containMesItems`. Even slots stack on the left, odd ones on the
// right, one row per two slots. When its time is up the panel closes and,
// with handleContent set, ends its power-up.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "game/world/TypeItems.h"

class PanelShowUseItem : public engine::Component {
  ZEM_COMPONENT(PanelShowUseItem)
  static void Declare(engine::TypeBuilder<PanelShowUseItem>& t);

  static constexpr float kRowHeight = 60.0f;

  int numberSlot = 0;
  TypeItems codeItemNow = TypeItems::hoverboard;
  engine::Vec2 timeUseItem{5.0f, 10.0f};
  int totalTime = 1;
  int runTimeCool = 0;
  engine::Ref<engine::GameObject> imgProgressBar;
  bool handleContent = true;
  engine::Vec3 originPoint{0.0f};  // row 0 of its side: where its template stands

  // A new random duration from the range, counted from now.
  void ResetTime(engine::Vec2 newTime);
  // Runs out on the next physics step.
  void RemovePanel(bool handleContentInput);
  void SetClosePanel();
  void DestroyPanel();
  // Where its slot puts it under the holder.
  void PlaceInSlot();

  // The panels still counting (not yet destroyed) under `containMesItems`.
  static std::vector<PanelShowUseItem*> Running();
  static PanelShowUseItem* RunningOf(TypeItems codeItem);

  void OnStart() override;
  void OnFixedUpdate() override;

 private:
  bool closing_ = false;
};
