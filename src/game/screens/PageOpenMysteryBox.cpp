/*
 * Runs the opening of mystery boxes as a small cycle driven by taps. Open stores where to go
 * afterwards and calls CallStart, which lays out a closed box; TapScene opens it and schedules
 * CreateItemBonus, which draws and pays the prize and takes one box off the count. The next tap
 * starts the cycle again while boxes remain, or leaves the page. openDone tells the two kinds of
 * tap apart, and allowTap blocks taps while the opening plays. The balances live in Modules, so
 * they are shared with the other screens.
 */
#include "game/screens/PageOpenMysteryBox.h"

#include <cmath>

#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "game/base/GameTexts.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/progression/ItemBonusInformation.h"
#include "game/progression/MysteryBoxPrize.h"
#include "game/screens/RunEnd.h"
#include "game/services/HouseAdView.h"

using engine::GameObject;

namespace {
// Starts a page by its entry routine, whichever component of the root has it.
void StartPage(GameObject* root) {
  // Only the first component with a CallStart routine is run. The lookup goes by registered name,
  // so a page that does not register CallStart is shown but not started.
  if (!root) return;
  for (engine::Component* c : root->Components())
    if (c->Type().FindRoutine("CallStart")) {
      c->CallRoutine("CallStart");
      return;
    }
}

// Sets only the font set; the text is written separately by the callers right after it.
void SetFont(GameObject* label, engine::FontSet set) {
  if (auto* t = label ? label->GetComponent<engine::Text>() : nullptr) t->fontSet = set;
}
}  // namespace

void PageOpenMysteryBox::Declare(engine::TypeBuilder<PageOpenMysteryBox>& t) {
  t.Field("listItemBonus", &PageOpenMysteryBox::listItemBonus)
      .Field("containItemBonus", &PageOpenMysteryBox::containItemBonus)
      .Field("mysteryBox", &PageOpenMysteryBox::mysteryBox)
      .Field("effectExplosion", &PageOpenMysteryBox::effectExplosion)
      .Field("effectAura", &PageOpenMysteryBox::effectAura)
      .Field("textKey", &PageOpenMysteryBox::textKey)
      .Field("textCoin", &PageOpenMysteryBox::textCoin)
      .Field("textBox", &PageOpenMysteryBox::textBox)
      .Field("textStatus", &PageOpenMysteryBox::textStatus)
      .Field("textTitleItem", &PageOpenMysteryBox::textTitleItem)
      .Field("textNoteItem", &PageOpenMysteryBox::textNoteItem)
      .Field("timeCreateItem", &PageOpenMysteryBox::timeCreateItem);
  // TapScene passes CreateItemBonus and AllowClickTap to Invoke as strings, so these names must
  // stay equal to the ones used there.
  t.Routine("CallStart", &PageOpenMysteryBox::CallStart)
      .Routine("TapScene", &PageOpenMysteryBox::TapScene)
      .Routine("CreateItemBonus", &PageOpenMysteryBox::CreateItemBonus)
      .Routine("AllowClickTap", &PageOpenMysteryBox::AllowClickTap);
}

bool PageOpenMysteryBox::Open(const std::string& nextPage, GameObject* from) {
  GameObject* root = Modules::containOpenBox.Get();
  auto* page = root ? root->GetComponent<PageOpenMysteryBox>() : nullptr;
  // Checked before anything is changed: on false the caller's page is still showing and
  // nextPageOpenBox keeps its old value.
  if (!page) return false;
  Modules::nextPageOpenBox = nextPage;
  UiControl::SetActive(root, true);
  // The comparison keeps the page from switching itself off when it is opened from its own root.
  if (from != root) UiControl::SetActive(from, false);
  page->CallStart();
  return true;
}

void PageOpenMysteryBox::ShowBalances() {
  UiControl::SetText(textKey.Get(), std::to_string(Modules::totalKey));
  UiControl::SetText(textCoin.Get(), std::to_string(Modules::totalCoin));
  UiControl::SetText(textBox.Get(), std::to_string(Modules::totalMysteryBox));
}

void PageOpenMysteryBox::CallStart() {
  openDone = false;
  allowTap = true;
  // Remembers the frame of the start so that OnUpdate can ignore a back key pressed in that same
  // frame.
  startedFrame_ = engine::Time::frameCount();
  ShowBalances();
  engine::World& w = world();
  // CallStart runs again for each box, so the copies left from the last one are removed first. The
  // opened box may already be gone, as TapScene destroys it after 0.4 seconds.
  if (GameObject* old = mysteryBoxUse.Get()) w.Destroy(old);
  if (GameObject* old = effectAuraUse.Get()) w.Destroy(old);
  mysteryBoxUse.Reset();
  effectAuraUse.Reset();
  // Under the prize's holder, so the prize drawn later lies on top of the aura.
  GameObject* holder = containItemBonus ? containItemBonus.Get() : gameObject();
  if (GameObject* t = mysteryBox.Get()) {
    mysteryBoxUse = w.Instantiate(t, holder);
    mysteryBoxUse.Get()->SetActive(true);
  }
  if (GameObject* t = effectAura.Get()) {
    effectAuraUse = w.Instantiate(t, holder);
    // The aura is made now but stays hidden until CreateItemBonus switches it on together with the
    // prize.
    effectAuraUse.Get()->SetActive(false);
  }
  if (GameObject* old = itemBonus.Get()) w.Destroy(old);
  itemBonus.Reset();
  UiControl::SetActive(textTitleItem.Get(), false);
  UiControl::SetActive(textNoteItem.Get(), false);
  SetFont(textStatus.Get(), engine::FontSet::A);
  UiControl::SetText(textStatus.Get(), GameTexts::Get("otherTapOpen"));
}

void PageOpenMysteryBox::TapScene() {
  if (!allowTap) return;
  if (!openDone) {
    // Blocks further taps until AllowClickTap; a second tap during the opening would otherwise
    // schedule a second prize for the same box.
    allowTap = false;
    run_end::PlayClip(Modules::audioOpenBox);
    if (GameObject* box = mysteryBoxUse.Get()) {
      UiControl::FireTrigger(box, "TriOpen");
      world().Destroy(box, 0.4f);
    }
    if (GameObject* t = effectExplosion.Get()) {
      GameObject* burst = world().Instantiate(t, containItemBonus ? containItemBonus.Get() : gameObject());
      burst->SetActive(true);
      world().Destroy(burst, 0.6f);
    }
    // With the default timeCreateItem the prize comes at 0.5 seconds and taps return at 1.0, when
    // openDone is already true. Keep timeCreateItem below 1, or a tap could arrive before the
    // prize and open again.
    Invoke("CreateItemBonus", timeCreateItem);
    Invoke("AllowClickTap", 1.0f);
    return;
  }
  run_end::PlayClip(Modules::audioButton);
  // The opened box has already been taken off: starting with 2, the count is 1 here and the next
  // box is laid out; starting with 1, it is 0 and the page is left.
  if (Modules::totalMysteryBox >= 1) {
    CallStart();
    return;
  }
  LeavePage();
}

void PageOpenMysteryBox::LeavePage() {
  const std::string next = Modules::nextPageOpenBox;
  // Any name other than these two gives no target and leads home.
  GameObject* target = next == "ShowAchievement" ? Modules::containAchievement.Get()
                       : next == "ShopItems"     ? Modules::containShopItem.Get()
                                                 : nullptr;
  UiControl::SetActive(target, true);
  UiControl::SetActive(gameObject(), false);
  if (target) {
    StartPage(target);
  } else {
    // Nowhere named to go: home, as after any page.
    run_end::MovePageOver(nullptr);
  }
}

void PageOpenMysteryBox::CreateItemBonus() {
  if (GameObject* aura = effectAuraUse.Get()) {
    aura->SetActive(true);
    UiControl::FireTrigger(aura, "TriOpen");
  }
  const MysteryBoxPrize::Kind kind = MysteryBoxPrize::KindOf(engine::Random::Range(0, 100));
  // The kind doubles as the index into listItemBonus, so the list must keep the order of the enum.
  // A kind past its end gets no picture, but the prize is still paid.
  const size_t index = static_cast<size_t>(kind);
  GameObject* templ = index < listItemBonus.size() ? listItemBonus[index].Get() : nullptr;
  const ItemBonusInformation* info = templ ? templ->GetComponent<ItemBonusInformation>() : nullptr;
  if (GameObject* old = itemBonus.Get()) world().Destroy(old);
  itemBonus.Reset();
  if (templ) {
    GameObject* parent = containItemBonus ? containItemBonus.Get() : gameObject();
    GameObject* shown = world().Instantiate(templ, parent);
    // Position and rotation are reset to the holder's own, whatever values the template was saved
    // with.
    shown->transform().SetLocalPosition(engine::Vec3(0.0f));
    shown->transform().SetLocalRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    shown->SetActive(true);
    itemBonus = shown;
    UiControl::FireTrigger(parent, "TriOpen");
  }
  // Without prize information the range is 1 to 1, which pays a single unit. Otherwise the draw is
  // rounded to the nearest whole number, so 2.7 becomes 3.
  const engine::Vec2 range = info ? info->valueItem : engine::Vec2(1.0f);
  const int drawn = static_cast<int>(std::nearbyint(engine::Random::Range(range.x, range.y)));
  // The title uses the amount returned by Pay, not the drawn one, and the balances are refreshed
  // only afterwards so that they include the prize.
  const int shownAmount = MysteryBoxPrize::Pay(kind, drawn);
  ShowBalances();

  const int infoIndex = info ? info->indexInfo : static_cast<int>(kind);
  UiControl::SetActive(textTitleItem.Get(), true);
  SetFont(textTitleItem.Get(), engine::FontSet::A);
  UiControl::SetText(textTitleItem.Get(),
                     MysteryBoxPrize::Title(kind, shownAmount,
                                            GameTexts::GetItem("otherNameItemBonus", static_cast<size_t>(infoIndex))));
  UiControl::SetActive(textNoteItem.Get(), true);
  SetFont(textNoteItem.Get(), engine::FontSet::B);
  UiControl::SetText(textNoteItem.Get(), GameTexts::GetItem("otherInfoItemBonus", static_cast<size_t>(infoIndex)));

  // ShowBalances ran before this step, so the box label has to be written again. The lower bound
  // keeps the count at 0 instead of -1.
  Modules::totalMysteryBox = std::max(0, Modules::totalMysteryBox - 1);
  UiControl::SetText(textBox.Get(), std::to_string(Modules::totalMysteryBox));
  UiControl::SetText(textStatus.Get(), GameTexts::Get("otherTapContinue"));
  openDone = true;
}

void PageOpenMysteryBox::AllowClickTap() { allowTap = true; }

void PageOpenMysteryBox::OnUpdate() {
  // Escape and Back count as a tap, except while the ad view takes the key or in the frame the
  // page started, where the press that led here would also open the box.
  if (HouseAdView::TakesBackKey() || engine::Time::frameCount() == startedFrame_) return;
  if (engine::Input::GetKeyDown(engine::Key::Escape) || engine::Input::GetKeyDown(engine::Key::Back)) TapScene();
}
