#pragma once
// The results page: after a run it counts up the run's score and coins and
// offers to double the coins for a rewarded video; from the home screen's
// ranking button it shows the best score and the coins held. Both show the
// balances, the hero and the four boards (friends, country, world,
// multiplayer), each with its loading panel until its board is built.
//
// Sections: fields (counters | hero | own friends row | double coins |
// boards | login and loading | labels) | entry | timed board steps | tabs
// and buttons | double coins | lifecycle.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "game/online/ScoreService.h"
#include "game/online/TopListBoard.h"

class FacebookController;

class PageAchievement : public engine::Component {
  ZEM_COMPONENT(PageAchievement)
  static void Declare(engine::TypeBuilder<PageAchievement>& t);

  using ObjRef = engine::Ref<engine::GameObject>;
  // ---- counters
  ObjRef textKey, textCoin, textHighScore, textHighCoin;
  // ---- hero
  engine::Vec3 pointShowHero{0.0f, 0.0f, 3.0f};
  engine::Vec3 scaleShowHero{1.0f};
  ObjRef mainCharacter;
  // ---- the player's own row of the friends board
  ObjRef fbAvatar, fbName, fbScore, fbIndex;
  // ---- double coins
  ObjRef doubleCoin;
  engine::Color colorBlinkCoinA{1.0f, 1.0f, 1.0f, 1.0f};
  engine::Color colorBlinkCoinB{0.0f, 1.0f, 0.0f, 1.0f};
  engine::Color colorBlinkTextA{0.0f, 0.0f, 0.0f, 1.0f};
  engine::Color colorBlinkTextB{1.0f, 1.0f, 1.0f, 1.0f};
  // ---- boards
  ObjRef listTempFriend, listTempCountry, listTempWorld, listTempMultiplayer;
  ObjRef parentListFriend, parentListCountry, parentListWorld, parentListMultiplayer;
  engine::Vec3 pointListFriend{0.0f}, pointListCountry{0.0f}, pointListWorld{0.0f}, pointListMultiplayer{0.0f};
  // Built boards; set by the score service's client once it has them.
  ObjRef panelTopCountry, panelTopWorld, panelTopMultiplayer;
  std::vector<std::string> listAvatarCountry, listAvatarWorld, listAvatarMultiPlayer;
  bool statusPost = false;  // the best score has been posted
  // ---- login and loading
  ObjRef panelFBLogin, panelLoadingA, panelLoadingB, panelLoadingC, panelLoadingD;
  ObjRef fbController;  // the social network's controller, when there is one
  // ---- localized labels
  ObjRef textPlay, textScore, textDoubleCoin, textNoName;
  ObjRef textTopFriendA, textTopFriendB, textTopFriendC, textTopCountryA, textTopCountryB, textTopCountryC,
      textTopWorldA, textTopWorldB, textTopWorldC, textTopMultiplayerA, textTopMultiplayerB, textTopMultiplayerC;
  ObjRef textLoginFB, textNoteBonus, textLoadingA, textLoadingB, textLoadingC, textLoadingD;

  // ---- entry
  void CallStart();
  // The page of the scene's results root, or null.
  static PageAchievement* OfScene();

  // ---- timed board steps
  void PostScoreFacebook();
  void GetScoreFacebook();
  void GetBoardScoreFacebook();
  void PostScoreWorld();
  // The score service's answers, checked once per request step.
  void CheckPost();
  void CheckCountryList();
  void CheckMultiplayerList();

  // ---- tabs and buttons
  void ButtonTopFacebookClick();
  void ButtonTopCountryClick();
  void ButtonTopWorldClick();
  void ButtonTopMultiplayerClick();
  void ButtonLoginFacebook();
  // "GET 10000 COINS IMMEDIATELY": the first login's bonus, under the login button.
  void ShowLoginNote();
  void ButtonPlayClick();
  void ButtonGoHomeClick();
  void ButtonShopClick();

  // ---- double coins
  void DoubleCoins();
  // The rewarded video's result: true when it was watched to the end.
  void CallReward(bool obj);
  void BlinkDoubleCoin();
  // The run's coins were paid a second time on this visit.
  bool CoinsDoubled() const { return doubled_; }

  // ---- lifecycle
  void OnUpdate() override;
  void OnDisable() override;

 private:
  void Localize();
  void ShowHero(bool afterRun);
  void CountUp(engine::GameObject* label, float value);
  void SetDoubleCoinLook(const engine::Color& picture, const engine::Color& text, bool usable);
  bool LoggedIn() const;
  FacebookController* Controller() const;
  void ShowTabs(int friends, int country, int world, int multiplayer);
  void LeaveTo(engine::GameObject* page);
  bool doubled_ = false;
  int64_t startedFrame_ = -1;
  score_service::Exchange post_, countryList_, multiplayerList_;
  TopListBoard countryBoard_, worldBoard_, multiplayerBoard_;
  // One step of a top list's exchange (re-invoking `step` until it is done),
  // then the board built from its answer; true once done.
  bool ShowList(score_service::Exchange& answer, const char* step, TopListBoard& board, const ObjRef& listTemplate,
                const ObjRef& parent, engine::Vec3 position, const ObjRef& panelLoading, bool reloadOnEmpty,
                ObjRef& built, std::vector<std::string>& avatars);
};
