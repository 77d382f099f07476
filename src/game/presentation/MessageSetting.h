#pragma once
// The settings dialog: language (through the language list), music, game
// sounds, effect level, the sky effect (shown only), swipe sensitivity,
// rival source, curved world, privacy policy and quit. Every change is
// saved at once with all the other settings, so quitting loses nothing.
//
// Sections: fields | open | controls.
#include <string>

#include "engine/core/Component.h"
#include "game/base/Modules.h"

class MessageSetting : public engine::Component {
  ZEM_COMPONENT(MessageSetting)
  static void Declare(engine::TypeBuilder<MessageSetting>& t);

  // ---- fields: value texts, the flag, the slider, the language list, the
  // bend's object, the labels
  GameObjectRef valueLanguage, valueVolumeBG, valueVolumeAT, valueReducedEffect, valueSkyEffect, valueCountryEnemy,
      valueCurvedWorld;
  GameObjectRef iconFlag;
  GameObjectRef sliderSensitivity;
  GameObjectRef listLanguages;
  GameObjectRef curvedWorld;
  GameObjectRef textTitle, textLanguage, textBGMusic, textAGMusic, textLevelEffect, textSkyEffect, textSensitivity,
      textCompetitor, textCurvedWorld, textButtonPrivacyPolicy, textButtonQuitGame;
  // Where the music plays (the main camera).
  GameObjectRef musicPlayer;

  // The shown text of each value, as the dialog writes it.
  static std::string OnOffText(int value);
  static std::string EffectText(int reducedEffect);
  static std::string CountryText(int countryEnemy);

  // ---- open: fills every label and value for the current language
  void StartShowMessage();

  // ---- controls
  void ButtonLanguageClick();
  void ButtonVolumeBGClick();
  void ButtonVolumeATClick();
  void ButtonReducedEffects();
  void SliderSensitivity();
  void ButtonCountryEnemy();
  void ButtonCurvedWorld();
  void ButtonCloseMessage();
  void ButtonPrivacyPolicy();
  void ButtonQuitGame();

  void OnEnable() override;
  void OnLateUpdate() override;

 private:
  void ShowValues();
  int64_t openedFrame_ = -1;
};
