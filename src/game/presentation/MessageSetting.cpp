/*
 * Shows the game settings and changes them on the player's taps. Opening the dialog fills labels,
 * flag and slider from the values in Modules, which hold the real state; the dialog keeps no copy.
 * A setting's handler changes that value, updates what depends on it and saves at once, so closing
 * has nothing to confirm. The back key is polled in OnLateUpdate and ends in the same close method
 * as the button.
 */
#include "game/presentation/MessageSetting.h"

#include <cmath>

#include "engine/app/AppLoop.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/base/AllLanguages.h"
#include "game/base/GameSettings.h"
#include "game/base/GameTexts.h"
#include "game/base/UiControl.h"
#include "game/world/ListResourcesGame.h"
#include "platform/WebBrowser.h"

// The macros use the member's own name as the registered name, so renaming a member here also
// changes the name by which a field or routine is known outside.
void MessageSetting::Declare(engine::TypeBuilder<MessageSetting>& t) {
  // clang-format off
#define F(name) t.Field(#name, &MessageSetting::name);
  F(valueLanguage) F(valueVolumeBG) F(valueVolumeAT) F(valueReducedEffect) F(valueSkyEffect) F(valueCountryEnemy)
  F(valueCurvedWorld) F(iconFlag) F(sliderSensitivity) F(listLanguages) F(curvedWorld)
  F(textTitle) F(textLanguage) F(textBGMusic) F(textAGMusic) F(textLevelEffect) F(textSkyEffect) F(textSensitivity)
  F(textCompetitor) F(textCurvedWorld) F(textButtonPrivacyPolicy) F(textButtonQuitGame) F(musicPlayer)
#undef F
#define R(name) t.Routine(#name, &MessageSetting::name);
  R(StartShowMessage) R(ButtonLanguageClick) R(ButtonVolumeBGClick) R(ButtonVolumeATClick) R(ButtonReducedEffects)
  R(SliderSensitivity) R(ButtonCountryEnemy) R(ButtonCurvedWorld) R(ButtonCloseMessage) R(ButtonPrivacyPolicy)
  R(ButtonQuitGame)
#undef R
  // clang-format on
}

namespace {
// Sets the font set before the text; a null label is skipped.
void Label(const GameObjectRef& label, const std::string& text) {
  engine::GameObject* o = label.Get();
  if (!o) return;
  if (auto* t = o->GetComponent<engine::Text>()) t->fontSet = engine::FontSet::A;
  UiControl::SetText(o, text);
}

void ButtonSound() { Modules::PlayAudioClipFree(Modules::audioButton, false); }

// Null when the object is unset or has no slider, so callers must check.
engine::Slider* SliderOf(const GameObjectRef& o) { return o ? o->GetComponent<engine::Slider>() : nullptr; }
}  // namespace

// Only 1 reads as on; any other value reads as off.
std::string MessageSetting::OnOffText(int value) { return GameTexts::Get(value == 1 ? "menuOn" : "menuOff"); }

// The number rises as the effects fall: 0 is high, 1 medium, 2 low.
std::string MessageSetting::EffectText(int reducedEffect) {
  return GameTexts::Get(reducedEffect == 2 ? "menuLow" : reducedEffect == 1 ? "menuMedium" : "menuHigh");
}

std::string MessageSetting::CountryText(int countryEnemy) {
  return GameTexts::Get(countryEnemy == 1 ? "menuCountry" : "menuFriend");
}

// ---- open ---------------------------------------------------------------------

void MessageSetting::OnEnable() {
  // Remembered so that OnLateUpdate can ignore the back key during the opening frame.
  openedFrame_ = engine::Time::frameCount();
  StartShowMessage();
}

void MessageSetting::StartShowMessage() {
  // A negative index turns into a huge unsigned number here, so the upper-bound checks below
  // reject it as well.
  const size_t lang = static_cast<size_t>(Modules::indexLanguage);
  // The flags come with the resource holder; without one the short code alone says it.
  engine::GameObject* holder = Modules::listResources.Get();
  const auto* res = holder ? holder->GetComponent<ListResourcesGame>() : nullptr;
  // The order matters: the holder, then the range, then the entry itself. When flag is true, res
  // can be used without another check.
  const bool flag = res && lang < res->listIconLang.size() && !res->listIconLang[lang].empty();
  if (flag) UiControl::SetPicture(iconFlag.Get(), res->listIconLang[lang]);
  // Also hides the icon when there is no flag, so no earlier picture stays visible.
  UiControl::ShowPicture(iconFlag.Get(), flag);

  const struct {
    const GameObjectRef* label;
    const char* text;
  } labels[] = {{&textTitle, "menuSetting"},           {&textLanguage, "menuLanguage"},
                {&textBGMusic, "menuBGMusic"},         {&textAGMusic, "menuActionSound"},
                {&textLevelEffect, "menuLevelEffect"}, {&textSkyEffect, "menuSkyEffect"},
                {&textSensitivity, "menuSensitivity"}, {&textCompetitor, "menuCompititor"},
                {&textCurvedWorld, "menuCurvedWorld"}, {&textButtonPrivacyPolicy, "menuPrivacyPolicy"},
                {&textButtonQuitGame, "menuQuitGame"}};
  // Texts are looked up again on each call, so calling StartShowMessage once more redraws the
  // dialog in the current language.
  for (const auto& l : labels) Label(*l.label, GameTexts::Get(l.text));
  // An index outside the language list falls back to "EN".
  Label(valueLanguage, lang < AllLanguages::listLangShort.size() ? AllLanguages::listLangShort[lang] : "EN");
  ShowValues();
  // Set quietly: opening the dialog changes nothing and saves nothing.
  if (engine::Slider* s = SliderOf(sliderSensitivity))
    s->SetValue(static_cast<float>(Modules::valueSensitivity) / 100.0f, false);
}

// Redraws the six value labels from Modules; the slider is set separately by the caller.
void MessageSetting::ShowValues() {
  Label(valueVolumeBG, OnOffText(Modules::volumeBackground));
  Label(valueVolumeAT, OnOffText(Modules::volumeAction));
  Label(valueReducedEffect, EffectText(Modules::reducedEffect));
  Label(valueSkyEffect, OnOffText(Modules::skyEffect));
  Label(valueCountryEnemy, CountryText(Modules::countryEnemy));
  Label(valueCurvedWorld, OnOffText(Modules::curvedWorld));
}

void MessageSetting::OnLateUpdate() {
  // Late, so the main screen has already seen a dialog open this frame; not
  // in the frame whose back key opened it; and only when nothing (the
  // language list) stands in front of it.
  if (engine::Time::frameCount() == openedFrame_) return;
  if (UiControl::TakeBackKey(gameObject())) ButtonCloseMessage();
}

// ---- controls -------------------------------------------------------------------

void MessageSetting::ButtonLanguageClick() {
  ButtonSound();
  // The list opens in front while this dialog stays open behind it.
  UiControl::OpenBox(listLanguages.Get());
}

void MessageSetting::ButtonVolumeBGClick() {
  // Any value other than 1 becomes 1, so an unexpected number is put right by one tap.
  Modules::volumeBackground = Modules::volumeBackground == 1 ? 0 : 1;
  Label(valueVolumeBG, OnOffText(Modules::volumeBackground));
  // Restarted from the top at the new volume; off keeps it looping silently.
  Modules::PlayAudioClipLoop(Modules::audioBackgrond, musicPlayer.Get());
  Modules::SaveSettingValue();
  ButtonSound();
}

void MessageSetting::ButtonVolumeATClick() {
  Modules::volumeAction = Modules::volumeAction == 1 ? 0 : 1;
  Label(valueVolumeAT, OnOffText(Modules::volumeAction));
  Modules::SaveSettingValue();
  ButtonSound();  // after the change: switching off is silent, switching on is heard
}

void MessageSetting::ButtonReducedEffects() {
  // Cycles 0, 2, 1, 0, which the player sees as high, low, medium, high.
  Modules::reducedEffect = Modules::reducedEffect == 2 ? 1 : Modules::reducedEffect == 1 ? 0 : 2;
  Label(valueReducedEffect, EffectText(Modules::reducedEffect));
  Modules::SaveSettingValue();
  ButtonSound();
}

// Turns the slider position into whole percent: 0.37 is stored as 37. Rounding matters because
// 0.37 times 100 can land just below 37, and a plain cast would then give 36. StartShowMessage
// does the reverse by dividing by 100.
void MessageSetting::SliderSensitivity() {
  engine::Slider* s = SliderOf(sliderSensitivity);
  if (!s) return;
  // Ties go to the even neighbour (the default rounding mode).
  Modules::valueSensitivity = static_cast<int>(std::nearbyint(s->value * 100.0f));
  // Runs after the new value is stored and before it is saved.
  Modules::UpdateValueSensitivity();
  Modules::SaveSettingValue();
}

void MessageSetting::ButtonCountryEnemy() {
  // Tests against 0, unlike the other switches, so any non-zero value turns to 0.
  Modules::countryEnemy = Modules::countryEnemy != 0 ? 0 : 1;
  Label(valueCountryEnemy, CountryText(Modules::countryEnemy));
  Modules::SaveSettingValue();
  ButtonSound();
}

void MessageSetting::ButtonCurvedWorld() {
  Modules::curvedWorld = Modules::curvedWorld == 1 ? 0 : 1;
  // Switches the bend at once; CurvedWorldSwitch reads the setting only at creation and would not
  // notice this change.
  UiControl::SetActive(curvedWorld.Get(), Modules::curvedWorld == 1);
  Label(valueCurvedWorld, OnOffText(Modules::curvedWorld));
  Modules::SaveSettingValue();
  ButtonSound();
}

void MessageSetting::ButtonCloseMessage() {
  ButtonSound();
  UiControl::CloseBox(gameObject());
}

void MessageSetting::ButtonPrivacyPolicy() {
  const std::string& page = GameSettings::Get("services.privacy_policy");
  // A failed open leaves the dialog as it is and writes one log line.
  if (!platform::WebBrowser::OpenPage(page))
    engine::Log("settings: the privacy policy address is not a web address: " + page);
}

void MessageSetting::ButtonQuitGame() {
  ButtonSound();
  // Every setting and balance was saved when it changed; the loop ends after
  // this frame and the store closes with the program.
  engine::AppLoop::RequestQuit();
}
