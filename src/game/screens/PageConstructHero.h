#pragma once
// The hero and hoverboard selection page: two tabs, each with a scrolling
// row of live thumbnails (built one entry per physics step), a large display
// of the one looked at, its description and a button that shows its price,
// or SELECTED / UNLOCKED, and buys or chooses it. Opened from the home
// screen's hero button through CallStart. The back key acts as the home
// button.
//
// Sections: counters and tabs | display texts | thumbnail rows | placement |
// look and sound | labels | working state | routines.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

class HeroController;

class PageConstructHero : public engine::Component {
  ZEM_COMPONENT(PageConstructHero)
  static void Declare(engine::TypeBuilder<PageConstructHero>& t);
  using ObjRef = engine::Ref<engine::GameObject>;

  // ---- counters and tabs
  ObjRef textKey, textCoin, textHighScore, textHighScoreTitle;
  ObjRef panelBuyHero, panelBuySkis;

  // ---- display texts
  ObjRef textValueHero, textValueSkis;  // captions of the price-or-status buttons
  ObjRef textNoteHero, textNoteSkis;

  // ---- thumbnail rows
  ObjRef contentHero, contentSkis;
  ObjRef itemTempHero, itemTempSkis;                    // entry templates
  std::vector<float> valueScrollHero, valueScrollSkis;  // content x bringing entry i into view
  float widthThumEntry = 112.0f;                        // distance between two entries of a row

  // ---- placement (world points; thumbnails: local to their entry)
  engine::Vec3 pointShowHero{0.0f}, pointShowSkis{0.0f}, pointShowThumHero{0.0f}, pointShowThumSkis{0.0f};
  engine::Vec3 scaleShowHero{1.0f}, scaleShowSkis{1.0f}, scaleShowThumHero{1.0f}, scaleShowThumSkis{1.0f};

  // ---- look and sound
  engine::Color colorError{1.0f, 0.0f, 0.0f, 1.0f};
  std::vector<std::string> audioHero;  // one voice per hero, in catalogue order
  ObjRef iconHeroSale, iconSkisSale;

  // ---- labels
  ObjRef textCharactersA, textCharactersB, textHoverboardA, textHoverboardB, textPlay, textTitle, textHome, textRank;

  // ---- working state
  engine::Color colorOriginButBuyHero{1.0f}, colorOriginButBuySkis{1.0f};
  std::string valueOriginButBuyHero = "10000", valueOriginButBuySkis = "10000";
  ObjRef heroChooseShow;
  std::string codeHeroChoose = "001", codeSkisChoose = "001";
  int indexChooseHero = 0, indexChooseSkis = 0;
  bool mesLoadListHero = false, mesLoadListSkis = false;
  int runLoadListHero = 0, runLoadListSkis = 0;
  bool showErrorHero = false, showErrorSkis = false;

  // ---- routines
  void CallStart();
  void ChangeAllLanguage();
  void ButtonBuyHeroClick(bool playAudio);
  void ButtonBuySkisClick(bool playAudio);
  void ButtonHeroClick(const std::string& codeHero);
  void ButtonSkisClick(const std::string& codeSkis);
  void ButtonCoinHeroClick();
  void ButtonCoinSkisClick();
  void ButtonPlayClick();
  void ButtonGoHomeClick();
  void ButtonRankClick();
  void LoadHeroChoose();
  void LoadSkisChoose();
  void LoadListHero();
  void LoadListSkis();
  void ResetButtonListHero(const std::string& codeActive);
  void ResetButtonListSkis(const std::string& codeActive);
  void ShowMessageErrorHero(const std::string& textError);
  void ShowMessageErrorSkis(const std::string& textError);
  void ResetValueOriginHero();
  void ResetValueOriginSkis();
  void PlayAudioHero(const std::string& clip);

  void OnFixedUpdate() override;
  void OnUpdate() override;

  HeroController* DisplayHero() const;

 private:
  // Zero-argument forms for data bindings.
  void ButtonHeroTabClick() { ButtonBuyHeroClick(true); }
  void ButtonSkisTabClick() { ButtonBuySkisClick(true); }
  // Builds entry i of a row; true while more remain.
  bool BuildEntry(bool heroes, int i);
};
