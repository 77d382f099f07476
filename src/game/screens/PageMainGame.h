#pragma once
// The main scene's controller of the home screen and the run screen. It
// lives on the main camera, hands the scene's panels and texts to the
// registry, resets the world before each run, places the home-screen actors,
// turns touches (and keys) into swipe and double-tap commands for the hero,
// starts a run (tap, camera move, start animation, play), builds the booster
// buttons and opens the home screen's pages and dialogs.
//
// Sections: fields (page roots | texts | in-run panels | power-up models |
// dialogs | home actors | counters | record | touch | rival retry | start
// animation) | lifecycle | reset and home actors | run start | boosters |
// input | home counters and key texts | menu buttons.
// The code is split by the same sections: PageMainGame.cpp (lifecycle,
// reset, run start), PageMainGameInput.cpp, PageMainGameMenu.cpp.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

class HeroController;

class PageMainGame : public engine::Component {
  ZEM_COMPONENT(PageMainGame)
  static void Declare(engine::TypeBuilder<PageMainGame>& t);

  using ObjRef = engine::Ref<engine::GameObject>;

  // ---- page roots
  ObjRef containMainGame, containHeroConstruct, containAchievement, containShopItem, containHighScore, containOpenBox;
  ObjRef containUIMenu, containUIPlay;

  // ---- texts
  ObjRef textTotalSkis, textTotalKeys, textCoinPlay, textScorePlay, textXPointPlay, textHighScore, textSkis, textKey,
      textNeedKeys, textTotalKeySave;
  ObjRef textTapToPlay, textButMission, textButChallenge, textButTopRun, textButHero, textButShop, textButOnline,
      textButApply, textButCancel, textButUpVideo, textFindOpponents, textTitleBonusFirst, textContentBonusFirst,
      textButtonBonusFirst, textNoteGetFree;

  // ---- in-run panels and containers
  ObjRef containMesItems, containButtonBuy, containEffectAddPoint, panelShowBuyItems, panelEffectAddPoint,
      panelHighScoreNow, panelViewEnemy, panelGameGuide, panelMissions, panelChallenge, panelBonus, panelCrackGlass,
      panelFakeCity, panelBGEffectBonus, panelTextEffectBonus, panelTextEffectWinLose, parentResultOnline, parSpeedFly,
      parReborn, parSkisCollider;

  // ---- power-up models
  ObjRef itemShoeLeft, itemShoeRight, itemMagnet, itemRocket, itemCable;

  // ---- dialogs
  ObjRef mesSaveMeBox, mesPauseGame, mesCountTime, mesNotEnoughKey, mesSetting, getSkisBox, getKeysBox, missionsBox,
      challengeBox, listLanguageBox, rateBox, shareFBBox, inviteFBBox, networkBox, roomBox, bonusFirstBox,
      findOpponentsBox, resultOnlineBox;

  // ---- home-screen actors
  ObjRef enemyLeft;  // chaser template
  engine::Vec3 pointStartEnemyLeft{0.0f};
  ObjRef policeCar;  // template
  engine::Vec3 pointPoliceCar{0.0f};
  ObjRef parentCam;                   // camera rig
  ObjRef createEnemyLeft, carPolice;  // the live copies

  // ---- counters
  ObjRef parentSkis, parentKey;
  int oldValueSkis = 0;
  int oldValueKeys = 0;

  // ---- record button
  ObjRef butShareVideo, buttonPause, imgRecordIcon;
  engine::Color colorRecordStop{1.0f, 1.0f, 1.0f, 1.0f};
  engine::Color colorRecordStart{1.0f, 0.2f, 0.2f, 1.0f};
  int statusRecord = 0;  // 0 idle, 1 recording, 2 paused

  // ---- touch state (pixels, origin bottom-left)
  engine::Vec2 startPos{0.0f};
  engine::Vec2 oldTap{-1000.0f, -1000.0f};
  float minSwipeDistX = 50.0f;
  float minSwipeDistY = 50.0f;
  float originSwipeDistX = 50.0f;
  float originSwipeDistY = 50.0f;
  bool firstSwipe = false;
  std::string oldSwipe;

  // ---- rival retry
  int maxTime = 5;
  int Runtime = 0;

  // ---- start animation
  bool mesAniStart = false;
  float timeAniStart = 1.0f;
  float runTimeAniStart = 0.0f;
  engine::Vec3 pointHeroTarget{0.0f};
  engine::Vec3 pointEnemyLeftTarget{0.0f};

  // Pulled-in distance of the start animation, units per second.
  static constexpr float kSpeedAniStart = 7.5f;
  // Reference width of a double tap's radius (10 px at 480 wide).
  static constexpr float kDoubleTapRadius = 10.0f;
  static constexpr float kDoubleTapSeconds = 0.25f;

  // ---- lifecycle
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

  // ---- reset and home actors
  void ResetGame();
  void CreateCharacters();
  void CheckTapNow();
  void ShowRateBox();
  bool CheckNoMessageShow() const;
  void ChangeAllLanguage();

  // ---- run start
  void ClickPlayGame(bool playAudio);
  void ClickPlayGameTap() { ClickPlayGame(true); }
  void StartMainGame();
  void SetupCharacterStart();
  void SetupCharacterPlay();
  void HideCarPolice();
  void ShowMissionsChallenge();
  void AudoHideChallenge();
  void CheckAvatarEnemy();
  void UpdateAvatarEnemy();

  // ---- boosters
  void PrepareButtonItemBuys();
  void CreateButtonItemBuys();
  void CallButtonItemBuy(float pointX, float pointY, const std::string& iconButton, int totalTime,
                         const std::string& codeItem);
  void ReCreateButtonItemBuys();
  // The head-start lock: the flag, and the lock picture on the head-start
  // button (its "IconLock" and what lies below it shown while locked).

  // ---- input
  void InputButtonDown();
  void InputButtonStay();
  void InputButtonUp();
  // The same with an explicit point, for callers that are not the touch area.
  void PressAt(engine::Vec2 p);
  void HoldAt(engine::Vec2 p);
  void ResetDoubleTap();
  // One swipe command ("left", "right", "up", "down") to the hero, as a
  // swipe or a key press gives it.
  void SendSwipe(const std::string& direction);
  void UseSkisCommand();

  // ---- home counters and key texts
  void EffectAddSkisKeys();
  void UpdateNewTotalSkis();
  void UpdateNewTotalKey();
  void UpdateKeys();
  void UpdateNeedKeys(int total);

  // ---- menu buttons
  void ButtonRankingClick();
  void ButtonHeroClick();
  void ButtonShopClick();
  void ButtonOnlineClick();
  void ButtonSettingClick();
  void ButtonSkisMenuClick();
  void ButtonKeyMenuClick();
  void ButtonMissionsClick();
  void ButtonChallengeClick();
  void ButtonRateClick();
  void ButtonShareFacebook();
  void ButtonInviteFacebook();
  void ButtonPauseGameClick();
  void ButtonRecord();
  void ButtonStopRecord();
  void ButtonUploadVideo();
  // Shares the last recording, or switches `myButton` off when there is none
  // (the share buttons of the main screen, the pause dialog and the save-me box).
  void UploadVideoFrom(engine::GameObject* myButton);

  // The hero of the run, or null.
  HeroController* Hero() const;
  // The live page of the scene (the main camera carries one).
  static PageMainGame* Current();

 private:
  void HandleKeys();
  void RunStartAnimation();
  void ShowPage(const ObjRef& page);
  void PlayButtonSound();
  // The kept booster button of that code under containButtonBuy, made hidden when missing.
  engine::GameObject* PooledButtonItemBuy(const std::string& codeItem, const std::string& iconButton);
  std::vector<ObjRef*> Dialogs();
  static inline engine::Ref<PageMainGame> current_;
};
