/*
 * Runs the countdown panels of timed power-ups and reuses them from a pool kept under one holder
 * object. SetPanelShowItem either restarts the panel already showing that kind or picks a free
 * slot and takes a spare, making a copy if there is none. OnFixedUpdate then counts steps until
 * the time is up, SetClosePanel starts the closing, and DestroyPanel ends the power-up and puts
 * the panel away. The spare_ flag splits the holder's panels into running and pooled ones, so a
 * slot is free again once its panel is put away.
 */
#include "game/hero/PanelShowUseItem.h"

#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "game/base/ItemKinds.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/hero/HeroController.h"

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

void PanelShowUseItem::Declare(engine::TypeBuilder<PanelShowUseItem>& t) {
  t.Field("numberSlot", &PanelShowUseItem::numberSlot)
      .Field("codeItemNow", &PanelShowUseItem::codeItemNow)
      .Field("timeUseItem", &PanelShowUseItem::timeUseItem)
      .Field("handleContent", &PanelShowUseItem::handleContent)
      .Field("originPoint", &PanelShowUseItem::originPoint)
      .Routine("SetClosePanel", &PanelShowUseItem::SetClosePanel)
      .Routine("DestroyPanel", &PanelShowUseItem::DestroyPanel);
}

std::vector<PanelShowUseItem*> PanelShowUseItem::Running() {
  std::vector<PanelShowUseItem*> out;
  ForEachRunning([&](PanelShowUseItem* p) { out.push_back(p); });
  return out;
}

// A panel in its closing delay is still found, since spare_ is not set until it is put away.
PanelShowUseItem* PanelShowUseItem::RunningOf(TypeItems codeItem) {
  PanelShowUseItem* found = nullptr;
  ForEachRunning([&](PanelShowUseItem* p) {
    if (!found && p->codeItemNow == codeItem) found = p;
  });
  return found;
}

PanelShowUseItem* PanelShowUseItem::TakeSpare(const GameObject* fromTemplate) {
  GameObject* holder = Modules::containMesItems.Get();
  if (!holder || !fromTemplate) return nullptr;
  for (engine::Transform* c : holder->transform().children()) {
    GameObject* o = c->gameObject();
    if (o->IsDestroyQueued()) continue;
    // Both sides share one holder, so the template tells a left spare from a right one.
    if (auto* p = o->GetComponent<PanelShowUseItem>(); p && p->spare_ && p->template_.Get() == fromTemplate) return p;
  }
  return nullptr;
}

void PanelShowUseItem::PrepareSpares(int perSide) {
  GameObject* holder = Modules::containMesItems.Get();
  if (!holder) return;
  engine::World& world = holder->world();
  for (const bool left : {true, false}) {
    GameObject* tmpl = (left ? Modules::panelShowEatItemsLeft : Modules::panelShowEatItemsRight).Get();
    if (!tmpl) tmpl = world.FindTemplate(left ? "PanelShowEatItemsLeft" : "PanelShowEatItemsRight");
    if (!tmpl) continue;
    int spares = 0;
    for (engine::Transform* c : holder->transform().children()) {
      if (c->gameObject()->IsDestroyQueued()) continue;  // a new run clears the holder
      if (const auto* p = c->gameObject()->GetComponent<PanelShowUseItem>();
          p && p->spare_ && p->template_.Get() == tmpl)
        ++spares;
    }
    // Running panels are not counted: with perSide 2, one spare and one running panel, one more is
    // made.
    for (; spares < perSide; ++spares) {
      GameObject* panel = world.Instantiate(tmpl, holder);
      panel->name = "PanelUseItem";
      auto* p = panel->GetComponent<PanelShowUseItem>();
      if (!p) p = panel->AddComponent<PanelShowUseItem>();
      p->template_ = tmpl;
      p->PutAway();
    }
  }
}

void PanelShowUseItem::Restart(const GameObject* fromTemplate) {
  spare_ = false;
  template_ = const_cast<GameObject*>(fromTemplate);
  if (!HasStarted()) return;  // a new copy: its first frame does the rest
  // What a new copy takes from its template and its first frame.
  if (const auto* original = fromTemplate ? fromTemplate->GetComponent<PanelShowUseItem>() : nullptr)
    handleContent = original->handleContent;
  PlaceInSlot();
  ResetTime(timeUseItem);
  imgProgressBar = Modules::GetChildObject(gameObject(), "RunTime");
}

void PanelShowUseItem::PutAway() {
  // Drops a pending DestroyPanel too, so it cannot fire after the panel has been reused.
  CancelInvoke();
  closing_ = false;
  spare_ = true;
  gameObject()->SetActive(false);
}

void PanelShowUseItem::ResetTime(Vec2 newTime) {
  timeUseItem = newTime;
  // Whole seconds: a 5 to 10 s range gives one of 5, 6, ..., 10 s.
  const int seconds = static_cast<int>(std::lround(engine::Random::Range(newTime.x, newTime.y)));
  // At least 1, because OnFixedUpdate divides by it.
  totalTime = std::max(1, Modules::SecondsToTimePerFrame(seconds));
  runTimeCool = 0;
  closing_ = false;
  // A panel refreshed during its closing delay would otherwise still be put away by the queued
  // call.
  CancelInvoke("DestroyPanel");
}

void PanelShowUseItem::RemovePanel(bool handleContentInput) {
  handleContent = handleContentInput;
  // Makes OnFixedUpdate take its closing branch; with handleContent false the panel then goes
  // without ending the power-up.
  runTimeCool = totalTime;
}

void PanelShowUseItem::PlaceInSlot() {
  // Integer division pairs the slots: 4 and 5 both give row 2, which is 120 units up from
  // originPoint.
  transform().SetLocalPosition(originPoint + Vec3(0.0f, static_cast<float>(numberSlot / 2) * kRowHeight, 0.0f));
}

void PanelShowUseItem::OnStart() {
  PlaceInSlot();
  ResetTime(timeUseItem);
  imgProgressBar = Modules::GetChildObject(gameObject(), "RunTime");
}

namespace {
void SetFill(GameObject* bar, float fill) {
  if (!bar) return;
  if (auto* image = bar->GetComponent<engine::Image>()) image->fillAmount = fill;
}
}  // namespace

void PanelShowUseItem::OnFixedUpdate() {
  if (Modules::statusGame == StatusGame::over) {
    // The revival settles the power-ups; only the panel goes.
    PutAway();
    return;
  }
  if (closing_) return;
  if (runTimeCool >= totalTime) {
    SetFill(imgProgressBar.Get(), 0.0f);
    SetClosePanel();
    return;
  }
  const bool flight = codeItemNow == TypeItems::jetpack || codeItemNow == TypeItems::hoverbike;
  const bool flying = Modules::useRocket || Modules::useJumper || Modules::useCable;
  // The other power-ups wait while the hero flies, and outside play.
  if (flight || (Modules::statusGame == StatusGame::play && !flying)) runTimeCool += 1;
  // With 250 steps in total and 50 counted, the bar stands at 0.8.
  SetFill(imgProgressBar.Get(), static_cast<float>(totalTime - runTimeCool) / static_cast<float>(totalTime));
}

void PanelShowUseItem::SetClosePanel() {
  // Stops OnFixedUpdate from queuing the close again on each step of the delay.
  closing_ = true;
  // Without an animator the panel stays shown until it is destroyed.
  if (GetComponent<engine::Animator>()) UiControl::FireTrigger(gameObject(), "TriClose");
  Invoke("DestroyPanel", 0.3f);
}

void PanelShowUseItem::DestroyPanel() {
  // A second call finds spare_ set and leaves, so the power-up is not removed twice.
  if (gameObject()->IsDestroyQueued() || spare_) return;
  if (handleContent) {
    // Flights have no removal here: they end at the top of their climb once
    // their panel is gone.
    GameObject* h = Modules::mainCharacter.Get();
    if (HeroController* hero = h ? h->GetComponent<HeroController>() : nullptr)
      ItemKinds::CallRemove(codeItemNow, hero);
  }
  PutAway();
  // Closes the gap on this side only: when slot 2 goes, 4 becomes 2 and 6 becomes 4, while slot 0
  // and the odd slots stay.
  ForEachRunning([&](PanelShowUseItem* p) {
    if (p == this || p->numberSlot % 2 != numberSlot % 2 || p->numberSlot < numberSlot) return;
    p->numberSlot -= 2;
    p->PlaceInSlot();
  });
}

// ---- registry routines ----------------------------------------------------------------

Vec2 Modules::GetTimeItemUse(TypeItems codeItem) {
  const ItemKind* row = &ItemKinds::Of(codeItem);
  // Kinds without a timer of their own count as the hoverboard.
  if (!row->timeUse) row = &ItemKinds::Of(TypeItems::hoverboard);
  // The level comes from the row chosen above, so a kind that falls back uses the hoverboard's
  // level as well. Both ends move by the same amount, which keeps the width of the range.
  const float add = timeAddPerLevel * static_cast<float>(*row->levelUpgrade);
  return Vec2(row->timeUse->x + add, row->timeUse->y + add);
}

void Modules::SetPanelShowItem(TypeItems codeItem, const Picture& iconItem) {
  // A kind already running gets a fresh time instead of a second panel; what was left of the old
  // time is not added.
  if (PanelShowUseItem* running = PanelShowUseItem::RunningOf(codeItem)) {
    if (auto* animator = running->GetComponent<engine::Animator>()) {
      animator->ResetTrigger("TriOpen");
      animator->ResetTrigger("TriClose");
      animator->SetTrigger("TriOpen");
    }
    // Undoes an earlier RemovePanel(false), so the renewed power-up is ended when its time is up.
    running->handleContent = true;
    running->ResetTime(GetTimeItemUse(codeItem));
    return;
  }
  GameObject* holder = containMesItems.Get();
  if (!holder) return;
  // The booster buttons take the left side while the player owns any.
  const bool rightOnly = totalHeadStart != 0 || totalScoreBooster != 0;
  int slot = rightOnly ? 1 : 0;
  // Takes the lowest free slot: with 0 and 1 taken it is 2, the second row on the left. Limited to
  // the right side, it tries 1, 3, 5 and so on.
  for (;; slot += rightOnly ? 2 : 1) {
    bool taken = false;
    PanelShowUseItem::ForEachRunning([&](PanelShowUseItem* p) { taken = taken || p->numberSlot == slot; });
    if (!taken) break;
  }
  const bool left = slot % 2 == 0;
  GameObject* tmpl = (left ? panelShowEatItemsLeft : panelShowEatItemsRight).Get();
  engine::World& world = holder->world();
  if (!tmpl) tmpl = world.FindTemplate(left ? "PanelShowEatItemsLeft" : "PanelShowEatItemsRight");
  if (!tmpl) return;
  PanelShowUseItem* p = PanelShowUseItem::TakeSpare(tmpl);
  GameObject* panel = p ? p->gameObject() : world.Instantiate(tmpl, holder);
  panel->name = "PanelUseItem";
  if (!p) p = panel->GetComponent<PanelShowUseItem>();
  if (!p) p = panel->AddComponent<PanelShowUseItem>();
  p->numberSlot = slot;
  p->codeItemNow = codeItem;
  p->timeUseItem = GetTimeItemUse(codeItem);
  // Each side's template stands where its first row goes on this screen.
  p->originPoint = tmpl->transform().localPosition();
  // Needs the slot, range and origin set above, since a panel that has started is placed and timed
  // from them at once.
  p->Restart(tmpl);
  // Restart returns early for a panel that has not started, so this puts it in place before
  // OnStart does.
  p->PlaceInSlot();
  UiControl::SetPicture(GetChildObject(panel, "Icon"), iconItem);
  if (GameObject* bar = GetChildObject(panel, "RunTime"))
    if (auto* image = bar->GetComponent<engine::Image>()) image->fillAmount = 1.0f;
  // Kinds other than the hoverboard get an empty text, which clears the number a reused panel may
  // still hold.
  UiControl::SetText(GetChildObject(panel, "Number"),
                     codeItem == TypeItems::hoverboard ? std::to_string(totalSkis - 1) : std::string());
  panel->SetActive(true);
  UiControl::FireTrigger(panel, "TriOpen");
}
