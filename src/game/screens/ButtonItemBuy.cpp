/*
 * Spends a head start or a score booster from stock during a run and has the hero start its
 * effect. ClickButton picks the branch by Code(), checks the locks and the stock, then lowers and
 * saves the balance before it updates the number and calls the hero. The head start also serves as
 * a step of the game guide, whose state lives in Modules and is shared with the rest of the game.
 */
#include "game/screens/ButtonItemBuy.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/base/GameAudio.h"
#include "game/base/GameTexts.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/hero/HeroController.h"

using engine::GameObject;

void ButtonItemBuy::Declare(engine::TypeBuilder<ButtonItemBuy>& t) {
  t.Field("codeItem", &ButtonItemBuy::codeItem)
      .Routine("ClickButton", &ButtonItemBuy::ClickButton)
      .Routine("AddForeDown", &ButtonItemBuy::AddForeDown)
      .Routine("RemoveGuide", &ButtonItemBuy::RemoveGuide);
}

namespace {
// Looked up anew on each use; null when there is no main character or it has no HeroController.
HeroController* Hero() {
  GameObject* h = Modules::mainCharacter.Get();
  return h ? h->GetComponent<HeroController>() : nullptr;
}
}  // namespace

// The object's name has to be one of the two codes when codeItem is left empty, or a tap spends
// nothing.
const std::string& ButtonItemBuy::Code() const { return codeItem.empty() ? gameObject()->name : codeItem; }

// At zero the close trigger is fired as well, so the button leaves once its last item is spent.
void ButtonItemBuy::UpdateNumber(int count) {
  UiControl::SetText(Modules::GetChildObject(gameObject(), "Number"), std::to_string(count));
  if (count <= 0) UiControl::FireTrigger(gameObject(), "TriClose");
}

void ButtonItemBuy::ClickButton() {
  GameAudio::PlayOnce(Modules::audioButton);
  // The sound is played before this check, so a tap outside play is heard but spends nothing.
  if (Modules::statusGame != StatusGame::play) return;
  HeroController* hero = Hero();
  const float x = hero ? hero->transform().position().x : 0.0f;
  if (Code() == "headStart") {
    // Locked inside tunnels and under anything solid.
    if (!Modules::allowUseHoverbike) return;
    // During the guide the head start answers only at step 5. That tap moves the guide to step 6,
    // changes its text, hides the item's icon and saves the guide as done, then carries on below
    // to spend a head start like a normal tap.
    if (Modules::gameGuide == "YES") {
      if (Modules::stepGuide != 5) return;
      Modules::stepGuide = 6;
      if (GameObject* panel = Modules::panelGameGuide.Get()) {
        UiControl::SetLocalized(Modules::GetChildObject(panel, "TextGuide"), "playBeginMove");
        if (GameObject* icon = Modules::GetChildObject(panel, "IconItemBuy"))
          if (auto* image = icon->GetComponent<engine::Image>()) image->SetEnabled(false);
      }
      Modules::gameGuide = "NO";
      Modules::SaveGameGuide();
      // The delay leaves the new guide text on screen for a second before the hero removes the
      // guide.
      Invoke("RemoveGuide", 1.0f);
    }
    if (Modules::totalHeadStart < 1) return;
    Modules::totalHeadStart -= 1;
    Modules::SaveHeadStart();
    UpdateNumber(Modules::totalHeadStart);
    if (hero) hero->RunFunctionItem(TypeItems::hoverbike, x, true);
  } else if (Code() == "scoreBooster") {
    // The score booster stays locked for as long as the guide runs.
    if (Modules::gameGuide == "YES" || Modules::totalScoreBooster < 1) return;
    Modules::totalScoreBooster -= 1;
    Modules::SaveScoreBooster();
    UpdateNumber(Modules::totalScoreBooster);
    if (hero) hero->RunFunctionItem(TypeItems::scoreBooster, x, true);
  }
}

void ButtonItemBuy::AddForeDown() {
  GameObject* holder = Modules::containButtonBuy.Get();
  if (!holder) return;
  // No 2D bodies here: the other buttons simply drop into the bottom row.
  for (engine::Transform* c : holder->transform().children()) {
    auto* other = c->gameObject()->GetComponent<ButtonItemBuy>();
    // Skips children that are not booster buttons, this button itself and any other button with
    // the same code.
    if (!other || other == this || other->Code() == Code()) continue;
    engine::Vec3 p = c->localPosition();
    // Only the height changes, so each button keeps its column.
    p.y = 0.0f;
    c->SetLocalPosition(p);
  }
}

void ButtonItemBuy::RemoveGuide() {
  if (HeroController* hero = Hero()) hero->RemoveGuide();
}
