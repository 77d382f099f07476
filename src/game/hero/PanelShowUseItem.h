#pragma once
// The countdown of one running timed power-up, a panel under the run
// screen's `containMesItems`. Even slots stack on the left, odd ones on the
// right, one row per two slots. When its time is up the panel closes and,
// with handleContent set, ends its power-up.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "game/base/Modules.h"
#include "game/base/TypeItems.h"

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

  // The panels still counting (not yet put away) under `containMesItems`.
  static std::vector<PanelShowUseItem*> Running();
  static PanelShowUseItem* RunningOf(TypeItems codeItem);
  // Calls fn for each of Running() without building the list.
  template <class Fn>
  static void ForEachRunning(Fn&& fn);
  // A put-away panel made from the template, ready to count again, or null.
  static PanelShowUseItem* TakeSpare(const engine::GameObject* fromTemplate);
  // Makes put-away panels until each side has `perSide` of them.
  static void PrepareSpares(int perSide);
  // Counts again from the start, as a new panel would.
  void Restart(const engine::GameObject* fromTemplate);

  void OnStart() override;
  void OnFixedUpdate() override;

 private:
  // Hides the panel and keeps it for the next power-up of its side, instead
  // of destroying it, so a power-up in the middle of a run creates nothing.
  void PutAway();
  bool closing_ = false;
  bool spare_ = false;
  engine::Ref<engine::GameObject> template_;  // what it was copied from
};

template <class Fn>
void PanelShowUseItem::ForEachRunning(Fn&& fn) {
  engine::GameObject* holder = Modules::containMesItems.Get();
  if (!holder) return;
  for (engine::Transform* c : holder->transform().children()) {
    engine::GameObject* o = c->gameObject();
    if (o->IsDestroyQueued()) continue;
    if (auto* p = o->GetComponent<PanelShowUseItem>(); p && !p->spare_) fn(p);
  }
}
