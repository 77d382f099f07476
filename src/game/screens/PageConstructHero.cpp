/*
 * Lets the player look through heroes and hoverboards and buy or select one. CallStart copies the
 * codes in use into codeHeroChoose and codeSkisChoose; thumbnail clicks change those, while the
 * codes in Modules change on a successful press of the price button. A tab click empties its row
 * and sets a flag, OnFixedUpdate then builds the row, and the large display is filled at once. The
 * hoverboard tab poses the hero copy held in heroChooseShow, so LoadHeroChoose has to run before
 * LoadSkisChoose. The price button's caption is also where a purchase reads its price.
 */
#include "game/screens/PageConstructHero.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/base/GameAudio.h"
#include "game/base/GameTexts.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/hero/HeroController.h"
#include "game/presentation/EffectUpScore.h"
#include "game/progression/ChangeImageClick.h"
#include "game/progression/RotateZModels.h"
#include "game/progression/ShopGoods.h"
#include "game/progression/SkisController.h"
#include "game/screens/PageLeave.h"

using engine::GameObject;
using engine::Vec3;

// Binds members and routines to the names used by page data. The two tab buttons go through the
// zero-argument forms, since ButtonBuyHeroClick and ButtonBuySkisClick take a bool. The
// ResetValueOrigin names must stay equal to the strings passed to Invoke in the ShowMessageError
// routines.
void PageConstructHero::Declare(engine::TypeBuilder<PageConstructHero>& t) {
// clang-format off
#define F(name) t.Field(#name, &PageConstructHero::name);
  // F turns the member's own name into the data name, so renaming a member here also renames the
  // field that page data has to supply.
  F(textKey) F(textCoin) F(textHighScore) F(textHighScoreTitle) F(panelBuyHero) F(panelBuySkis) F(textValueHero) F(textValueSkis)
  F(textNoteHero) F(textNoteSkis) F(contentHero) F(contentSkis) F(itemTempHero) F(itemTempSkis)
  F(valueScrollHero) F(valueScrollSkis) F(widthThumEntry) F(pointShowHero) F(pointShowSkis) F(pointShowThumHero)
  F(pointShowThumSkis) F(scaleShowHero) F(scaleShowSkis) F(scaleShowThumHero) F(scaleShowThumSkis) F(colorError)
  F(audioHero) F(iconHeroSale) F(iconSkisSale) F(textCharactersA) F(textCharactersB) F(textHoverboardA)
  F(textHoverboardB) F(textPlay) F(textTitle) F(textHome) F(textRank)
#undef F
  t.Routine("CallStart", &PageConstructHero::CallStart)
      .Routine("ButtonBuyHeroClick", &PageConstructHero::ButtonHeroTabClick)
      .Routine("ButtonBuySkisClick", &PageConstructHero::ButtonSkisTabClick)
      .Routine("ButtonCoinHeroClick", &PageConstructHero::ButtonCoinHeroClick)
      .Routine("ButtonCoinSkisClick", &PageConstructHero::ButtonCoinSkisClick)
      .Routine("ButtonPlayClick", &PageConstructHero::ButtonPlayClick)
      .Routine("ButtonGoHomeClick", &PageConstructHero::ButtonGoHomeClick)
      .Routine("ButtonRankClick", &PageConstructHero::ButtonRankClick)
      .Routine("ResetValueOriginHero", &PageConstructHero::ResetValueOriginHero)
      .Routine("ResetValueOriginSkis", &PageConstructHero::ResetValueOriginSkis);
  // clang-format on
}

namespace {

HeroController* HeroOf(GameObject* o) { return o ? o->GetComponent<HeroController>() : nullptr; }

// A board without a SkisController goes by its object name, so it can still be listed, looked up
// and bought. A null board gives an empty code.
std::string CodeOfSkis(GameObject* board) {
  if (!board) return {};
  const auto* s = board->GetComponent<SkisController>();
  return s ? s->idSkis : board->name;
}

bool Owned(const StringList& unlocked, const std::string& code) {
  return std::find(unlocked.begin(), unlocked.end(), code) != unlocked.end();
}

engine::Text* TextOf(const engine::Ref<GameObject>& o) { return o.Get() ? o->GetComponent<engine::Text>() : nullptr; }

// The caption of a display button: the price, or what the player has of it.
std::string Caption(float cost, const std::string& code, const std::string& inUse, const StringList& unlocked) {
  // The code in use is tested first because it is normally in the unlocked list too and would
  // otherwise read as merely unlocked. A price is rounded to a whole number, so a cost of 4999.6
  // shows as 5000, and ChooseOrBuy later reads that text back as the amount to charge.
  if (code == inUse) return GameTexts::Get("heroSelected");
  if (Owned(unlocked, code)) return GameTexts::Get("heroUnlocked");
  return std::to_string(static_cast<long long>(std::lround(cost)));
}

// A nested description: item `index` of the named list.
std::string Description(const char* list, int index) {
  // A negative index means no description. It has to be caught before the cast, which would turn
  // -1 into a huge size_t.
  return index >= 0 ? GameTexts::GetItem(list, static_cast<size_t>(index)) : std::string();
}

// The caption, with the coin beside it only while it is a price.
void ShowCaption(const engine::Ref<GameObject>& caption, const std::string& value) {
  UiControl::SetText(caption.Get(), value);
  // The coin is a sibling of the caption: both hang under the button, so it is looked up from the
  // caption's parent. Whether ReadPrice can parse the text decides its visibility; the number it
  // yields is not used here.
  engine::Transform* button = caption.Get() ? caption->transform().parent() : nullptr;
  int price = 0;
  if (button)
    UiControl::SetActive(Modules::GetChildObject(button->gameObject(), "Coin"), ShopGoods::ReadPrice(value, price));
}

// With no badge the image object stays active but gets alpha 0, so child positions in an entry do
// not shift and a later badge shows again at alpha 1.
void ShowBadge(GameObject* image, const std::string& badge) {
  if (!image) return;
  if (auto* picture = image->GetComponent<engine::Image>()) {
    picture->sprite = badge;
    picture->color.w = badge.empty() ? 0.0f : 1.0f;
  }
}

}  // namespace

// Null until LoadHeroChoose has found a hero for the chosen code.
HeroController* PageConstructHero::DisplayHero() const { return HeroOf(heroChooseShow.Get()); }

// ---- opening and labels ------------------------------------------------------------

void PageConstructHero::ChangeAllLanguage() {
  // Labels paired with their text keys; the A and B labels of a tab share one key. The entries
  // point at this page's own members, so the table is good for this call alone.
  const struct {
    ObjRef* label;
    const char* text;
  } labels[] = {{&textTitle, "captionHeroes"},
                {&textHome, "playGoHome"},
                {&textRank, "menuTopRun"},
                {&textHighScoreTitle, "playHighScore"},
                {&textPlay, "menuPlay"},
                {&textCharactersA, "heroCharacters"},
                {&textCharactersB, "heroCharacters"},
                {&textHoverboardA, "heroHoverboard"},
                {&textHoverboardB, "heroHoverboard"}};
  for (const auto& l : labels) UiControl::SetText(l.label->Get(), GameTexts::Get(l.text));
  // The notes get just their font here. Their text depends on the chosen hero or board and is set
  // by LoadHeroChoose and LoadSkisChoose.
  for (ObjRef* note : {&textNoteHero, &textNoteSkis})
    if (engine::Text* t = TextOf(*note)) t->fontSet = engine::FontSet::B;
}

void PageConstructHero::CallStart() {
  ChangeAllLanguage();
  if (engine::Text* t = TextOf(textValueHero)) colorOriginButBuyHero = t->color;
  if (engine::Text* t = TextOf(textValueSkis)) colorOriginButBuySkis = t->color;
  // An error caption left from the last visit goes with it.
  CancelInvoke();
  // The cancelled reset would have cleared these flags. Left true, they would make ChooseOrBuy
  // refuse each press from now on.
  showErrorHero = showErrorSkis = false;
  UiControl::SetText(textKey.Get(), std::to_string(Modules::totalKey));
  UiControl::SetText(textCoin.Get(), std::to_string(Modules::totalCoin));
  // Each visit starts from what is in use, dropping a choice that was looked at but not taken.
  // This has to come before the tab is opened, which loads its row and display from these codes.
  codeHeroChoose = Modules::codeHeroUse;
  codeSkisChoose = Modules::codeSkisUse;
  GameObject* best = textHighScore.Get();
  if (auto* effect = best ? best->GetComponent<EffectUpScore>() : nullptr)
    effect->StartEffect(Modules::totalScore);
  else
    UiControl::SetText(best, std::to_string(static_cast<long long>(std::lround(Modules::totalScore))));
  // Opens on the heroes tab without the click sound. It also creates the hero copy that the
  // hoverboard tab needs later.
  ButtonBuyHeroClick(false);
}

void PageConstructHero::OnUpdate() {
  if (engine::Input::GetKeyDown(engine::Key::Escape) || engine::Input::GetKeyDown(engine::Key::Back))
    ButtonGoHomeClick();
}

// ---- tabs and thumbnail rows -------------------------------------------------------

void PageConstructHero::ButtonBuyHeroClick(bool playAudio) {
  if (playAudio) GameAudio::PlayOnce(Modules::audioButton);
  UiControl::SetActive(panelBuyHero.Get(), true);
  UiControl::SetActive(panelBuySkis.Get(), false);
  LoadListHero();
  // Makes a fresh hero copy, which also removes the board, pose and hidden parts that the
  // hoverboard tab may have left on the old one.
  LoadHeroChoose();
}

void PageConstructHero::ButtonBuySkisClick(bool playAudio) {
  if (playAudio) GameAudio::PlayOnce(Modules::audioButton);
  UiControl::SetActive(panelBuyHero.Get(), false);
  UiControl::SetActive(panelBuySkis.Get(), true);
  LoadListSkis();
  LoadSkisChoose();
}

// Only empties the row and rewinds its counter; OnFixedUpdate creates the entries. Calling it
// while a row is half built simply starts again from entry 0.
void PageConstructHero::LoadListHero() {
  UiControl::DestroyChildren(contentHero.Get());
  mesLoadListHero = true;
  runLoadListHero = 0;
}

void PageConstructHero::LoadListSkis() {
  UiControl::DestroyChildren(contentSkis.Get());
  mesLoadListSkis = true;
  runLoadListSkis = 0;
}

bool PageConstructHero::BuildEntry(bool heroes, int i) {
  const ObjectList& catalogue = heroes ? Modules::listHeroUse : Modules::listSkisUse;
  GameObject* content = (heroes ? contentHero : contentSkis).Get();
  GameObject* entryTemplate = (heroes ? itemTempHero : itemTempSkis).Get();
  // Stays null for an index past the end of the catalogue or for an empty reference in it.
  GameObject* model = i < static_cast<int>(catalogue.size()) ? catalogue[static_cast<size_t>(i)].Get() : nullptr;
  // A skipped entry leaves a gap in the row, because positions come from the index and not from
  // the number of entries built.
  if (!content || !entryTemplate || !model) return i + 1 < static_cast<int>(catalogue.size());
  engine::World& w = world();

  GameObject* entry = w.Instantiate(entryTemplate, content);
  entry->name = "Entry" + std::to_string(i);
  entry->SetActive(true);
  if (auto* rt = entry->GetComponent<engine::RectTransform>()) {
    // The template's own position is entry 0, and the others follow to its right. With the default
    // width of 112 and a template at x = 0, entry 3 lands at x = 336.
    const engine::Vec2 at = rt->anchoredPosition();
    rt->SetAnchoredPosition(engine::Vec2(at.x + widthThumEntry * static_cast<float>(i), at.y));
  }
  // Each entry looks at its own model through its own small camera.
  const std::string view = std::string(heroes ? "thumbHero" : "thumbSkis") + std::to_string(i);
  if (GameObject* picture = Modules::GetChildObject(entry, "View"))
    if (auto* image = picture->GetComponent<engine::Image>()) image->sprite = "rt:" + view;
  if (GameObject* eye = Modules::GetChildObject(entry, "Eye"))
    if (auto* camera = eye->GetComponent<engine::Camera>()) camera->targetTexture = view;

  const HeroController* hero = HeroOf(model);
  const std::string code = heroes ? (hero ? hero->idHero : model->name) : CodeOfSkis(model);
  auto* click = entry->GetComponent<ChangeImageClick>();
  if (click) {
    // The code travels with the entry and comes back through the receiver on a click; OthersPlain
    // compares it as well. The receivers capture this page as a bare pointer, so an entry must not
    // outlive the page.
    click->codeObject = code;
    if (heroes)
      click->receiver = [this](const std::string& c) { ButtonHeroClick(c); };
    else
      click->receiver = [this](const std::string& c) { ButtonSkisClick(c); };
  }

  // The point is given here as if in world space, but it ends up local to the entry: the later
  // SetParent with false keeps the local values.
  GameObject* copy = w.Instantiate(model, heroes ? pointShowThumHero : pointShowThumSkis, engine::Quat(1, 0, 0, 0));
  copy->transform().SetLocalScale(heroes ? scaleShowThumHero : scaleShowThumSkis);
  if (heroes) {
    copy->transform().SetLocalRotation(engine::QuatFromEuler(Vec3(0.0f, 180.0f, 0.0f)));
    if (HeroController* shown = HeroOf(copy)) {
      shown->SetupShowMenu(2);
      shown->CallAniMenu(shown->aniIdleMenu, 1.0f, true);
    }
  } else {
    const Vec3 angles(50.0f, -215.0f, -10.0f);
    copy->transform().SetLocalRotation(engine::QuatFromEuler(angles));
    auto* turn = copy->AddComponent<RotateZModels>();
    turn->originAngle = angles;
  }
  std::string badge;
  if (heroes && hero) badge = hero->iconSale;
  if (!heroes)
    if (const auto* s = model->GetComponent<SkisController>()) badge = s->iconSale;
  // Child 0 of the template has to be the badge image. ShowBadge is called even for an empty
  // badge, so that the template's picture is hidden.
  if (entry->transform().childCount() > 0) ShowBadge(entry->transform().GetChild(0)->gameObject(), badge);
  // The model is the entry's second child, after the badge.
  copy->transform().SetParent(&entry->transform(), false);
  copy->transform().SetSiblingIndex(1);

  // Marks the entry matching the current choice and notes its index, which OnFixedUpdate uses to
  // scroll the finished row.
  const std::string& chosen = heroes ? codeHeroChoose : codeSkisChoose;
  if (click) {
    if (code == chosen) {
      click->OpenImageFront();
      (heroes ? indexChooseHero : indexChooseSkis) = i;
    } else {
      click->CloseImageFront();
    }
  }
  // True while a later index exists: with five models, index 3 gives true and index 4 gives false.
  return i + 1 < static_cast<int>(catalogue.size());
}

// Advances each unfinished row by one entry per step, which spreads the cost of instantiating
// models and cameras. A row of three models takes three steps to build and a fourth to size and
// scroll it. The rows have separate flags and counters, so both can be in progress after a quick
// change of tab.
void PageConstructHero::OnFixedUpdate() {
  for (const bool heroes : {true, false}) {
    bool& building = heroes ? mesLoadListHero : mesLoadListSkis;
    if (!building) continue;
    int& next = heroes ? runLoadListHero : runLoadListSkis;
    const ObjectList& catalogue = heroes ? Modules::listHeroUse : Modules::listSkisUse;
    if (next < static_cast<int>(catalogue.size())) {
      BuildEntry(heroes, next);
      next += 1;
      continue;
    }
    // Cleared before the final layout so that it runs once per load. An empty catalogue arrives
    // here on its first step.
    building = false;
    // The row is whole: bring the chosen entry into view.
    GameObject* content = (heroes ? contentHero : contentSkis).Get();
    auto* rt = content ? content->GetComponent<engine::RectTransform>() : nullptr;
    const std::vector<float>& scroll = heroes ? valueScrollHero : valueScrollSkis;
    const int index = heroes ? indexChooseHero : indexChooseSkis;
    if (rt) {
      // The content must span the whole row for scrolling: five entries at 112 make 560.
      rt->sizeDelta.x = widthThumEntry * static_cast<float>(catalogue.size());
      // The scroll positions come from page data and may be fewer than the models; an index
      // without one leaves the row where it is.
      if (index >= 0 && index < static_cast<int>(scroll.size()))
        rt->SetAnchoredPosition(engine::Vec2(scroll[static_cast<size_t>(index)], rt->anchoredPosition().y));
    }
  }
}

// Changes what is looked at, not what is in use. The reset closes the front image of the other
// entries and leaves the clicked one untouched.
void PageConstructHero::ButtonHeroClick(const std::string& codeHero) {
  GameAudio::PlayOnce(Modules::audioButton);
  codeHeroChoose = codeHero;
  LoadHeroChoose();
  ResetButtonListHero(codeHero);
}

void PageConstructHero::ButtonSkisClick(const std::string& codeSkis) {
  GameAudio::PlayOnce(Modules::audioButton);
  codeSkisChoose = codeSkis;
  LoadSkisChoose();
  ResetButtonListSkis(codeSkis);
}

namespace {
// Closes the front image of the entries whose code differs from codeActive. Children without a
// ChangeImageClick are passed over.
void OthersPlain(GameObject* content, const std::string& codeActive) {
  if (!content) return;
  for (engine::Transform* c : content->transform().children())
    if (auto* click = c->gameObject()->GetComponent<ChangeImageClick>(); click && click->codeObject != codeActive)
      click->CloseImageFront();
}
}  // namespace

void PageConstructHero::ResetButtonListHero(const std::string& codeActive) {
  OthersPlain(contentHero.Get(), codeActive);
}

void PageConstructHero::ResetButtonListSkis(const std::string& codeActive) {
  OthersPlain(contentSkis.Get(), codeActive);
}

// ---- the large display -------------------------------------------------------------

void PageConstructHero::LoadHeroChoose() {
  // The old copy goes first, so two heroes never stand on the display point. If no model matches
  // the code, the display then stays empty and the texts keep their former values.
  if (GameObject* old = heroChooseShow.Get()) world().Destroy(old);
  heroChooseShow.Reset();
  GameObject* found = nullptr;
  int index = 0;
  // The first match wins. Its position is kept because audioHero runs parallel to the catalogue.
  for (size_t i = 0; i < Modules::listHeroUse.size(); ++i) {
    const HeroController* h = HeroOf(Modules::listHeroUse[i].Get());
    if (h && h->idHero == codeHeroChoose) {
      found = Modules::listHeroUse[i].Get();
      index = static_cast<int>(i);
      break;
    }
  }
  if (!found) return;
  GameObject* shown = world().Instantiate(found, pointShowHero, engine::Quat(1, 0, 0, 0));
  Modules::SetLayer(shown, "QTR-Hero", true);
  // Here the parent is set with true, so the hero stays at the world point it was created at;
  // scale and rotation are set afterwards, so they hold under the new parent.
  shown->transform().SetParent(&gameObject()->transform(), true);
  shown->transform().SetLocalScale(scaleShowHero);
  shown->transform().SetRotation(engine::QuatFromEuler(Vec3(0.0f, 180.0f, 0.0f)));
  heroChooseShow = shown;
  // Needs no null check, as the loop accepted only a model carrying a HeroController.
  HeroController* hero = HeroOf(shown);
  hero->SetupShowMenu(2);
  hero->CallAniMenu(hero->aniIdleMenu, 1.0f, true);
  ShowBadge(iconHeroSale.Get(), hero->iconSale);
  UiControl::SetText(textNoteHero.Get(), Description("heroInfoHero", hero->noteHero));
  // Remembered apart from the label, so that ResetValueOriginHero can put it back after an error
  // message has covered it.
  valueOriginButBuyHero = Caption(hero->costHero, codeHeroChoose, Modules::codeHeroUse, Modules::listHeroUnlock);
  ShowCaption(textValueHero, valueOriginButBuyHero);
  // A hero beyond the end of audioHero is shown without a voice.
  if (index < static_cast<int>(audioHero.size())) PlayAudioHero(audioHero[static_cast<size_t>(index)]);
}

// Fills the texts for the chosen board first, then puts the displayed hero on it. An unknown code
// changes nothing; without a displayed hero the texts are still updated.
void PageConstructHero::LoadSkisChoose() {
  GameObject* board = nullptr;
  for (const GameObjectRef& s : Modules::listSkisUse)
    if (CodeOfSkis(s.Get()) == codeSkisChoose) {
      board = s.Get();
      break;
    }
  if (!board) return;
  // A board may lack a SkisController. It then gets no badge, description item 0 and a price of
  // 10000.
  const auto* info = board->GetComponent<SkisController>();
  ShowBadge(iconSkisSale.Get(), info ? info->iconSale : std::string());
  UiControl::SetText(textNoteSkis.Get(), Description("heroInfoHoverboard", info ? info->noteSkis : 0));
  valueOriginButBuySkis =
      Caption(info ? info->costSkis : 10000.0f, codeSkisChoose, Modules::codeSkisUse, Modules::listSkisUnlock);
  ShowCaption(textValueSkis, valueOriginButBuySkis);

  GameObject* shown = heroChooseShow.Get();
  HeroController* hero = HeroOf(shown);
  if (!hero) return;
  shown->transform().SetPosition(pointShowSkis);
  shown->transform().SetLocalScale(scaleShowSkis);
  shown->transform().SetRotation(engine::QuatFromEuler(Vec3(20.0f, 180.0f, 0.0f)));
  // This is the catalogue's board itself and not a copy, so changes made through mySkis would
  // reach the shared model.
  hero->mySkis = board;
  hero->SetupShowMenu(2);
  hero->CallAniMenu(hero->aniRunSkis, 1.0f, true);
  // The same hero copy serves one board after another, so the previous board has to come off
  // before the next is attached.
  Modules::RemoveModelUseItem(shown, "Skis");
  Modules::SetModelUseItem(shown, hero->codeBody, board, "Skis", true);
  // LoadHeroChoose set the layer before this board was attached, so it is applied again to take in
  // the new part.
  Modules::SetLayer(shown, "QTR-Hero", true);
  // These parts are not switched back on here; returning to the heroes tab replaces the whole copy
  // instead.
  for (const GameObjectRef& hide : hero->listObjectHide)
    if (GameObject* o = hide.Get()) o->SetActive(false);
}

// An empty clip name stands for a hero without a voice.
void PageConstructHero::PlayAudioHero(const std::string& clip) {
  if (!clip.empty()) GameAudio::PlayOnce(clip);
}

// ---- choose or buy -----------------------------------------------------------------

namespace {
// What differs between the two purchase buttons. The references lead straight to the page's and
// Modules' own variables, so assigning through a Tab changes the real state. Callers fill it by
// position, so the order of the fields matters.
struct Tab {
  bool& showError;
  std::string& choose;
  std::string& inUse;
  StringList& unlocked;
  engine::Ref<GameObject>& caption;
  void (*saveUse)();
  void (*saveUnlocked)();
};

// True when the choice was made (owned, or bought now).
bool ChooseOrBuy(Tab tab, PageConstructHero& page, bool hero) {
  // While an error is showing, the caption holds a message instead of a price, so presses are
  // ignored until the reset.
  if (tab.showError) return false;
  GameAudio::PlayOnce(Modules::audioButton);
  // An owned choice skips the payment and is just put in use.
  if (!Owned(tab.unlocked, tab.choose)) {
    int price = 0;
    // The charge is the number on the button, so the player pays the rounded amount shown. Text
    // that does not parse as a price stops the sale before any coins move.
    if (!ShopGoods::ReadPrice(UiControl::GetText(tab.caption.Get()), price)) {
      engine::Log("heroes: the caption of " + tab.choose + " shows no price; nothing sold");
      hero ? page.ShowMessageErrorHero(GameTexts::Get("shopPriceUnknown"))
           : page.ShowMessageErrorSkis(GameTexts::Get("shopPriceUnknown"));
      return false;
    }
    // A price equal to the balance is accepted: 500 coins buy an item at 500 and leave 0.
    if (price > Modules::totalCoin) {
      hero ? page.ShowMessageErrorHero(GameTexts::Get("heroNotEnough"))
           : page.ShowMessageErrorSkis(GameTexts::Get("heroNotEnough"));
      return false;
    }
    // Payment and unlocking are both stored before the choice is put in use. With 12000 coins and
    // a price of 10000, the label then shows 2000.
    Modules::totalCoin -= price;
    Modules::SaveCoin();
    UiControl::SetText(page.textCoin.Get(), std::to_string(Modules::totalCoin));
    tab.unlocked.push_back(tab.choose);
    tab.saveUnlocked();
  }
  // inUse refers to the code in Modules, so it has to be assigned before saveUse is called.
  tab.inUse = tab.choose;
  tab.saveUse();
  ShowCaption(tab.caption, GameTexts::Get("heroSelected"));
  // Leaving the page then rebuilds the home screen with the new choice.
  Modules::statusGame = StatusGame::over;
  return true;
}
}  // namespace

void PageConstructHero::ButtonCoinHeroClick() {
  // The values follow the field order of Tab, and the final true directs messages to the hero
  // caption. The caption is copied into valueOriginButBuyHero only on success; after a refusal it
  // may hold the error text, which the reset would then keep on the button.
  if (ChooseOrBuy({showErrorHero, codeHeroChoose, Modules::codeHeroUse, Modules::listHeroUnlock, textValueHero,
                   &Modules::SaveBodyHero, &Modules::SaveListHeroUnlock},
                  *this, true))
    valueOriginButBuyHero = UiControl::GetText(textValueHero.Get());
}

void PageConstructHero::ButtonCoinSkisClick() {
  if (ChooseOrBuy({showErrorSkis, codeSkisChoose, Modules::codeSkisUse, Modules::listSkisUnlock, textValueSkis,
                   &Modules::SaveSkisHero, &Modules::SaveListSkisUnlock},
                  *this, false))
    valueOriginButBuySkis = UiControl::GetText(textValueSkis.Get());
}

void PageConstructHero::ShowMessageErrorHero(const std::string& textError) {
  // Set first, so that the button stays blocked from the moment its caption stops being a price.
  showErrorHero = true;
  // Uses SetText and not ShowCaption, so the coin beside the caption keeps its present state while
  // the message shows.
  UiControl::SetText(textValueHero.Get(), textError);
  if (engine::Text* t = TextOf(textValueHero)) t->color = colorError;
  // Calls the routine registered under this name in Declare after a delay of 1.0, which ends the
  // message and unblocks the button.
  Invoke("ResetValueOriginHero", 1.0f);
}

void PageConstructHero::ShowMessageErrorSkis(const std::string& textError) {
  showErrorSkis = true;
  UiControl::SetText(textValueSkis.Get(), textError);
  if (engine::Text* t = TextOf(textValueSkis)) t->color = colorError;
  Invoke("ResetValueOriginSkis", 1.0f);
}

// Undoes ShowMessageErrorHero: unblocks the button, then restores caption and colour. ShowCaption
// works out the coin again from the restored text.
void PageConstructHero::ResetValueOriginHero() {
  showErrorHero = false;
  ShowCaption(textValueHero, valueOriginButBuyHero);
  if (engine::Text* t = TextOf(textValueHero)) t->color = colorOriginButBuyHero;
}

// The hoverboard counterpart, with its own flag, so an error on one tab does not block the other
// tab's button.
void PageConstructHero::ResetValueOriginSkis() {
  showErrorSkis = false;
  ShowCaption(textValueSkis, valueOriginButBuySkis);
  if (engine::Text* t = TextOf(textValueSkis)) t->color = colorOriginButBuySkis;
}

// ---- leaving -----------------------------------------------------------------------

void PageConstructHero::ButtonPlayClick() {
  // A hero or board that was looked at but not selected is not carried along, since the codes in
  // Modules were left alone.
  GameAudio::PlayOnce(Modules::audioButton);
  page_leave::Play(gameObject());
}

// Also called from OnUpdate for the back key, so the key plays the same click sound as the button.
void PageConstructHero::ButtonGoHomeClick() {
  GameAudio::PlayOnce(Modules::audioButton);
  page_leave::Home(gameObject());
}

void PageConstructHero::ButtonRankClick() {
  GameAudio::PlayOnce(Modules::audioButton);
  page_leave::Results(gameObject());
}
