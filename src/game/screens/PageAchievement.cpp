/*
 * Runs the results page. CallStart shows either the finished run or the saved totals, places the
 * hero and starts the board requests, which then advance through delayed calls made by routine
 * name. The friends steps pass control through isPostDone and isGetDone on the FacebookController,
 * while the country and multiplayer lists wait for statusPost from the record upload. Leaving the
 * page cancels the pending calls, so a new visit has to go through CallStart to set them going
 * again.
 */
#include "game/screens/PageAchievement.h"

#include <cmath>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/base/GameTexts.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/hero/HeroController.h"
#include "game/online/FacebookController.h"
#include "game/online/PostRecord.h"
#include "game/presentation/EffectUpScore.h"
#include "game/presentation/TextLoading.h"
#include "game/screens/PageMainGame.h"
#include "game/screens/RunEnd.h"
#include "game/services/ADSController.h"
#include "game/services/HouseAdView.h"
#include "platform/Http.h"

using engine::GameObject;

namespace {

// Calls a routine by name on the first component of `o` that has it.
bool CallOn(GameObject* o, const char* routine) {
  if (!o) return false;
  for (engine::Component* c : o->Components())
    if (c->Type().FindRoutine(routine)) {
      c->CallRoutine(routine);
      return true;
    }
  return false;
}

void ShowLoading(GameObject* panel, bool shown) {
  UiControl::SetActive(panel, shown);
  // Only a panel being shown has its animation restarted; the null test also protects the child
  // search below.
  if (!shown || !panel) return;
  // The loading word and its dots, restarted each visit.
  std::vector<TextLoading*> labels;
  panel->GetComponentsInChildren<TextLoading>(labels, true);
  for (TextLoading* l : labels) l->CallStart();
}

// Rounds to the nearest whole number instead of cutting off the fraction: 1234.6 becomes "1235".
std::string Whole(float v) { return std::to_string(static_cast<long long>(std::lround(v))); }
}  // namespace

void PageAchievement::Declare(engine::TypeBuilder<PageAchievement>& t) {
  t.Field("textKey", &PageAchievement::textKey)
      .Field("textCoin", &PageAchievement::textCoin)
      .Field("textHighScore", &PageAchievement::textHighScore)
      .Field("textHighCoin", &PageAchievement::textHighCoin)
      .Field("pointShowHero", &PageAchievement::pointShowHero)
      .Field("scaleShowHero", &PageAchievement::scaleShowHero)
      .Field("fbAvatar", &PageAchievement::fbAvatar)
      .Field("fbName", &PageAchievement::fbName)
      .Field("fbScore", &PageAchievement::fbScore)
      .Field("fbIndex", &PageAchievement::fbIndex)
      .Field("doubleCoin", &PageAchievement::doubleCoin)
      .Field("colorBlinkCoinA", &PageAchievement::colorBlinkCoinA)
      .Field("colorBlinkCoinB", &PageAchievement::colorBlinkCoinB)
      .Field("colorBlinkTextA", &PageAchievement::colorBlinkTextA)
      .Field("colorBlinkTextB", &PageAchievement::colorBlinkTextB)
      .Field("listTempFriend", &PageAchievement::listTempFriend)
      .Field("listTempCountry", &PageAchievement::listTempCountry)
      .Field("listTempWorld", &PageAchievement::listTempWorld)
      .Field("listTempMultiplayer", &PageAchievement::listTempMultiplayer)
      .Field("parentListFriend", &PageAchievement::parentListFriend)
      .Field("parentListCountry", &PageAchievement::parentListCountry)
      .Field("parentListWorld", &PageAchievement::parentListWorld)
      .Field("parentListMultiplayer", &PageAchievement::parentListMultiplayer)
      .Field("pointListFriend", &PageAchievement::pointListFriend)
      .Field("pointListCountry", &PageAchievement::pointListCountry)
      .Field("pointListWorld", &PageAchievement::pointListWorld)
      .Field("pointListMultiplayer", &PageAchievement::pointListMultiplayer)
      .Field("panelFBLogin", &PageAchievement::panelFBLogin)
      .Field("panelLoadingA", &PageAchievement::panelLoadingA)
      .Field("panelLoadingB", &PageAchievement::panelLoadingB)
      .Field("panelLoadingC", &PageAchievement::panelLoadingC)
      .Field("panelLoadingD", &PageAchievement::panelLoadingD)
      .Field("fbController", &PageAchievement::fbController)
      .Field("textPlay", &PageAchievement::textPlay)
      .Field("textScore", &PageAchievement::textScore)
      .Field("textDoubleCoin", &PageAchievement::textDoubleCoin)
      .Field("textNoName", &PageAchievement::textNoName)
      .Field("textTopFriendA", &PageAchievement::textTopFriendA)
      .Field("textTopFriendB", &PageAchievement::textTopFriendB)
      .Field("textTopFriendC", &PageAchievement::textTopFriendC)
      .Field("textTopCountryA", &PageAchievement::textTopCountryA)
      .Field("textTopCountryB", &PageAchievement::textTopCountryB)
      .Field("textTopCountryC", &PageAchievement::textTopCountryC)
      .Field("textTopWorldA", &PageAchievement::textTopWorldA)
      .Field("textTopWorldB", &PageAchievement::textTopWorldB)
      .Field("textTopWorldC", &PageAchievement::textTopWorldC)
      .Field("textTopMultiplayerA", &PageAchievement::textTopMultiplayerA)
      .Field("textTopMultiplayerB", &PageAchievement::textTopMultiplayerB)
      .Field("textTopMultiplayerC", &PageAchievement::textTopMultiplayerC)
      .Field("textLoginFB", &PageAchievement::textLoginFB)
      .Field("textNoteBonus", &PageAchievement::textNoteBonus)
      .Field("textLoadingA", &PageAchievement::textLoadingA)
      .Field("textLoadingB", &PageAchievement::textLoadingB)
      .Field("textLoadingC", &PageAchievement::textLoadingC)
      .Field("textLoadingD", &PageAchievement::textLoadingD);
  // Delayed calls look methods up by these names, so renaming one here means changing the matching
  // Invoke, InvokeRepeating and CancelInvoke strings, and the step names handed to ShowList, as
  // well.
  t.Routine("CallStart", &PageAchievement::CallStart)
      .Routine("PostScoreFacebook", &PageAchievement::PostScoreFacebook)
      .Routine("GetScoreFacebook", &PageAchievement::GetScoreFacebook)
      .Routine("GetBoardScoreFacebook", &PageAchievement::GetBoardScoreFacebook)
      .Routine("PostScoreWorld", &PageAchievement::PostScoreWorld)
      .Routine("CheckPost", &PageAchievement::CheckPost)
      .Routine("CheckCountryList", &PageAchievement::CheckCountryList)
      .Routine("CheckMultiplayerList", &PageAchievement::CheckMultiplayerList)
      .Routine("ButtonTopFacebookClick", &PageAchievement::ButtonTopFacebookClick)
      .Routine("ButtonTopCountryClick", &PageAchievement::ButtonTopCountryClick)
      .Routine("ButtonTopWorldClick", &PageAchievement::ButtonTopWorldClick)
      .Routine("ButtonTopMultiplayerClick", &PageAchievement::ButtonTopMultiplayerClick)
      .Routine("ButtonLoginFacebook", &PageAchievement::ButtonLoginFacebook)
      .Routine("ButtonPlayClick", &PageAchievement::ButtonPlayClick)
      .Routine("ButtonGoHomeClick", &PageAchievement::ButtonGoHomeClick)
      .Routine("ButtonShopClick", &PageAchievement::ButtonShopClick)
      .Routine("DoubleCoins", &PageAchievement::DoubleCoins)
      .Routine("BlinkDoubleCoin", &PageAchievement::BlinkDoubleCoin)
      .Routine("ShowLoginNote", &PageAchievement::ShowLoginNote);
}

// Gives null both when the page root is unset and when it carries no PageAchievement, so callers
// have to test the result.
PageAchievement* PageAchievement::OfScene() {
  GameObject* root = Modules::containAchievement.Get();
  return root ? root->GetComponent<PageAchievement>() : nullptr;
}

// ---- entry

void PageAchievement::Localize() {
  UiControl::SetLocalizedInSet(textPlay.Get(), "menuPlay", engine::FontSet::A);
  UiControl::SetLocalizedInSet(textScore.Get(), "topScore", engine::FontSet::A);
  UiControl::SetLocalizedInSet(textDoubleCoin.Get(), "topDoubleCoin", engine::FontSet::A);
  UiControl::SetLocalizedInSet(textNoName.Get(), "topNoName", engine::FontSet::A);
  UiControl::SetLocalizedInSet(textTopFriendA.Get(), "topTopFriend", engine::FontSet::A);
  UiControl::SetLocalizedInSet(textTopFriendB.Get(), "topTopFriend", engine::FontSet::A);
  UiControl::SetLocalizedInSet(textTopFriendC.Get(), "topTopFriend", engine::FontSet::A);
  UiControl::SetLocalizedInSet(textTopCountryA.Get(), "topTopCountry", engine::FontSet::A);
  UiControl::SetLocalizedInSet(textTopCountryB.Get(), "topTopCountry", engine::FontSet::A);
  UiControl::SetLocalizedInSet(textTopCountryC.Get(), "topTopCountry", engine::FontSet::A);
  UiControl::SetLocalizedInSet(textTopWorldA.Get(), "topTopWorld", engine::FontSet::A);
  UiControl::SetLocalizedInSet(textTopWorldB.Get(), "topTopWorld", engine::FontSet::A);
  UiControl::SetLocalizedInSet(textTopWorldC.Get(), "topTopWorld", engine::FontSet::A);
  UiControl::SetLocalizedInSet(textTopMultiplayerA.Get(), "topTopMultiplayer", engine::FontSet::A);
  UiControl::SetLocalizedInSet(textTopMultiplayerB.Get(), "topTopMultiplayer", engine::FontSet::A);
  UiControl::SetLocalizedInSet(textTopMultiplayerC.Get(), "topTopMultiplayer", engine::FontSet::A);
  UiControl::SetLocalizedInSet(textLoginFB.Get(), "topLoginFacebook", engine::FontSet::A);
  ShowLoginNote();
  // Loops over addresses, so the reference members are read in place and not copied into the list.
  for (const ObjRef* l : {&textLoadingA, &textLoadingB, &textLoadingC, &textLoadingD})
    UiControl::SetLocalizedInSet(l->Get(), "topLoading", engine::FontSet::A);
}

void PageAchievement::CallStart() {
  // Lets OnUpdate ignore a back key pressed in the frame that opened the page.
  startedFrame_ = engine::Time::frameCount();
  Localize();
  // BlinkDoubleCoin schedules itself again each time, so a call left from an earlier start would
  // run as a second chain beside the new one, or go on recolouring a button that is now switched
  // off.
  CancelInvoke("BlinkDoubleCoin");

  // A one-time flag: it is read here and cleared further down, so the next visit shows the saved
  // totals unless another run raises it. The local copy keeps its value for the rest of this
  // method.
  const bool afterRun = Modules::showScorePlay;
  const float shownScore = afterRun ? Modules::scorePlayer : Modules::totalScore;
  const int shownCoins = afterRun ? Modules::coinPlayer : Modules::totalCoin;
  doubled_ = false;
  if (afterRun) {
    SetDoubleCoinLook(colorBlinkCoinA, colorBlinkTextA, true);
    // The look was just set to colour A, so this first call flips it to B at once and starts the
    // half-second rhythm.
    BlinkDoubleCoin();
  } else {
    SetDoubleCoinLook(colorBlinkCoinA, colorBlinkTextA, false);
  }

  UiControl::SetText(textKey.Get(), std::to_string(Modules::totalKey));
  UiControl::SetText(textCoin.Get(), std::to_string(Modules::totalCoin));
  CountUp(textHighScore.Get(), shownScore);
  CountUp(textHighCoin.Get(), static_cast<float>(shownCoins));
  // This row shows the saved score even after a run, when the large figure above counts up to the
  // score of that run.
  UiControl::SetText(fbScore.Get(), Whole(Modules::totalScore));

  ShowHero(afterRun);
  Modules::showScorePlay = false;

  // A board built on an earlier visit is still in place, so its loading panel stays hidden; only
  // lists without a board show one.
  ShowLoading(panelLoadingC.Get(), !panelTopCountry);
  ShowLoading(panelLoadingB.Get(), !panelTopWorld);
  ShowLoading(panelLoadingD.Get(), !panelTopMultiplayer);

  // The friends board is built again on every visit.
  if (FacebookController* fb = Controller()) {
    // Left set, isPostDone would let GetScoreFacebook go ahead before this visit's post, and
    // isGetDone would let GetBoardScoreFacebook take up an outdated board. Both are cleared before
    // the steps are scheduled below, and the old board is destroyed with its reference.
    fb->isPostDone = false;
    fb->isGetDone = false;
    fb->getEnemy = false;
    if (GameObject* board = fb->panelGetInfo.Get()) world().Destroy(board);
    fb->panelGetInfo.Reset();
  }
  if (LoggedIn()) {
    UiControl::SetActive(panelFBLogin.Get(), false);
    ShowLoading(panelLoadingA.Get(), true);
  } else {
    UiControl::SetActive(panelFBLogin.Get(), true);
    UiControl::SetActive(panelLoadingA.Get(), false);
  }

  // CallStart can run again while the page is open. The steps repeat until their condition holds,
  // so without these cancels each restart would add another set of polling chains.
  CancelInvoke("PostScoreFacebook");
  CancelInvoke("GetScoreFacebook");
  CancelInvoke("GetBoardScoreFacebook");
  CancelInvoke("PostScoreWorld");
  // The player's record goes to the score service; the boards wait for it.
  statusPost = false;
  CancelInvoke("CheckPost");
  if (gameObject()->activeInHierarchy()) {
    post_ = post_record::Start(statusPost);
    // If no upload was started there is no answer to poll for, so CheckPost is not scheduled.
    if (post_.Started()) Invoke("CheckPost", Modules::requestTime);
  }
  // The steps are all started together because each one checks its own condition: posting waits
  // for a login, fetching for isPostDone, the board for isGetDone and the lists for statusPost.
  // Their order here therefore does not decide the order of the requests.
  Invoke("PostScoreFacebook", 0.0f);
  Invoke("GetScoreFacebook", 0.0f);
  InvokeRepeating("GetBoardScoreFacebook", 0.0f, 1.0f);
  Invoke("PostScoreWorld", 0.0f);
}

// A label with an EffectUpScore animates to the value; one without it gets the rounded number
// immediately.
void PageAchievement::CountUp(GameObject* label, float value) {
  if (auto* effect = label ? label->GetComponent<EffectUpScore>() : nullptr)
    effect->StartEffect(value);
  else
    UiControl::SetText(label, Whole(value));
}

void PageAchievement::ShowHero(bool afterRun) {
  engine::World& w = world();
  if (GameObject* old = mainCharacter.Get()) w.Destroy(old);
  // Cleared apart from the destroy, so that mainCharacter does not keep pointing at the old hero
  // if no model below matches.
  mainCharacter.Reset();
  for (const GameObjectRef& model : Modules::listHeroUse) {
    GameObject* m = model.Get();
    auto* hc = m ? m->GetComponent<HeroController>() : nullptr;
    // Entries that are unset, lack a HeroController or belong to another hero are passed over. The
    // first match ends the loop, so a duplicate id cannot put two heroes on the page.
    if (!hc || hc->idHero != Modules::codeHeroUse) continue;
    // After a run the stunned model is preferred if the hero has one; at other times, or without
    // one, the normal model is cloned.
    GameObject* source = afterRun && hc->modelIdelStun ? hc->modelIdelStun.Get() : m;
    // The hero stands in front of the camera wherever it is (behind the run
    // after a crash, in front of the hero at home), turned to face it.
    engine::Vec3 at = pointShowHero;
    // Used only when there is no main page to take a camera from: pointShowHero then serves as the
    // position unchanged, with a half turn.
    float yaw = 180.0f;
    if (PageMainGame* main = PageMainGame::Current()) {
      const engine::Transform& cam = main->transform();
      engine::Vec3 ahead = cam.forward();
      ahead.y = 0.0f;
      // A camera looking almost straight down leaves next to nothing once y is removed, and
      // normalizing a zero vector gives no valid direction. Lengths up to 0.01 therefore fall back
      // to +z.
      ahead = glm::length(ahead) > 0.01f ? glm::normalize(ahead) : engine::Vec3(0.0f, 0.0f, 1.0f);
      // Up crossed with ahead gives the horizontal side axis: for ahead (0, 0, 1) it is (1, 0, 0),
      // so a positive pointShowHero.x moves the hero along +x.
      const engine::Vec3 side = glm::normalize(glm::cross(engine::Vec3(0.0f, 1.0f, 0.0f), ahead));
      // In the camera's own axes, so the hero shows at one place on the
      // screen however the camera is pitched.
      at = cam.position() + cam.forward() * pointShowHero.z + side * pointShowHero.x + cam.up() * pointShowHero.y;
      // Negating both parts gives the heading back towards the camera: ahead (1, 0, 0) yields
      // atan2(-1, 0), which is -90 degrees. Only the flattened direction is used, so the hero
      // stays upright when the camera is pitched.
      yaw = glm::degrees(std::atan2(-ahead.x, -ahead.z));
    }
    GameObject* shown = w.Instantiate(source, at, engine::QuatFromEuler(engine::Vec3(0.0f, yaw, 0.0f)), gameObject());
    // The scale is set after the clone has its parent, because it is local to this page object.
    shown->transform().SetLocalScale(scaleShowHero);
    mainCharacter = shown;
    if (auto* show = shown->GetComponent<HeroController>()) {
      show->SetupShowMenu(2);
      // Without a stunned model of its own, the hero looks dismayed after a run.
      show->CallAniMenu(afterRun ? show->aniOhNoMenu : show->aniIdleMenu, 1.0f, true);
    }
    break;
  }
}

// The controller assigned to this page takes precedence over the shared one in Modules. The result
// is null if the chosen object is missing or has no FacebookController.
FacebookController* PageAchievement::Controller() const {
  GameObject* o = fbController ? fbController.Get() : Modules::facebookController.Get();
  return o ? o->GetComponent<FacebookController>() : nullptr;
}

// True only if a controller exists too, which is why PostScoreFacebook can use Controller()
// without another null test once this has passed.
bool PageAchievement::LoggedIn() const { return Controller() && FacebookController::LoggedIn(); }

// ---- timed board steps (the requests themselves belong to the score and
// social clients, which set statusPost and build the boards)

void PageAchievement::PostScoreFacebook() {
  // Tries again every second while nobody is logged in, so a login completed with the page open is
  // picked up without reopening it.
  if (!LoggedIn()) {
    Invoke("PostScoreFacebook", 1.0f);
    return;
  }
  // Without a stored avatar the picture already in the row is kept.
  if (!Modules::fbMyAvatar.empty()) UiControl::SetPicture(fbAvatar.Get(), Modules::fbMyAvatar);
  UiControl::SetText(fbName.Get(), Modules::fbName);
  UiControl::SetText(fbScore.Get(), Whole(Modules::totalScore));
  UiControl::SetText(fbIndex.Get(), "1");
  // The object shown is the parent of the name label, and it is switched on only after the labels
  // have been filled.
  if (fbName) UiControl::SetActive(fbName.Get()->transform().parent()->gameObject(), true);
  Controller()->PostScore(true);
}

void PageAchievement::GetScoreFacebook() {
  FacebookController* fb = Controller();
  // Waits for PostScore to report through isPostDone, so the scores are fetched after the player's
  // own has been posted. A missing controller is retried in the same way.
  if (!fb || !fb->isPostDone) {
    Invoke("GetScoreFacebook", 1.0f);
    return;
  }
  // Consuming the flag ties one fetch to one finished post.
  fb->isPostDone = false;
  fb->GetScores();
}

void PageAchievement::GetBoardScoreFacebook() {
  FacebookController* fb = Controller();
  // Called every second by InvokeRepeating. It does nothing until isGetDone is set and a board
  // exists; if the flag comes first, it stays set and the next call looks again.
  GameObject* board = fb && fb->isGetDone ? fb->panelGetInfo.Get() : nullptr;
  if (!board) return;
  // Without this the repeating call would attach the same board again each second.
  fb->isGetDone = false;
  // The parent has to be set before the position, since pointListFriend is measured in the
  // parent's space.
  if (GameObject* parent = parentListFriend.Get()) board->transform().SetParent(&parent->transform(), false);
  board->transform().SetLocalPosition(pointListFriend);
  UiControl::SetActive(panelFBLogin.Get(), false);
  UiControl::SetActive(panelLoadingA.Get(), false);
}

void PageAchievement::PostScoreWorld() {
  // Polls every second until the upload marks statusPost. This step has no limit of its own; only
  // the flag or a cancel stops it.
  if (!statusPost) {
    Invoke("PostScoreWorld", 1.0f);
    return;
  }
  // On a hidden page the step ends here, without sending requests or scheduling itself again.
  if (!gameObject()->activeInHierarchy()) return;
  ShowLoading(panelLoadingC.Get(), !panelTopCountry);
  ShowLoading(panelLoadingD.Get(), !panelTopMultiplayer);
  // The transfer gets 5 more than the maxTime handed to Step by the polling routines: a maxTime of
  // 10 gives a budget of 15.
  const float budget = Modules::maxTime + 5.0f;
  countryList_ = score_service::Exchange(
      platform::Http::PostForm(Modules::linkGetCountry, score_service::CountryListForm(), budget));
  multiplayerList_ = score_service::Exchange(
      platform::Http::PostForm(Modules::linkGetDataMultiplayer, score_service::TopListForm(), budget));
  // Each list has its own polling chain, so a slow answer to one does not hold up the other.
  Invoke("CheckCountryList", Modules::requestTime);
  Invoke("CheckMultiplayerList", Modules::requestTime);
}

void PageAchievement::CheckPost() {
  // Step returning false means the upload is still under way, so the same routine is scheduled
  // again after requestTime, the interval Step is also given.
  if (!post_.Step(Modules::requestTime, Modules::maxTime)) return Invoke("CheckPost", Modules::requestTime);
  // Finish receives statusPost, the flag PostScoreWorld is waiting on, and needs the exchange
  // intact; post_ is emptied only afterwards.
  post_record::Finish(post_, statusPost);
  post_ = {};
}

// Shared polling step of the country and multiplayer lists. While the answer is pending it
// schedules the routine named by step and returns false, so step has to be the registered name of
// the calling routine. Once the answer is in, it returns true whether or not the list could be
// shown.
bool PageAchievement::ShowList(score_service::Exchange& answer, const char* step, TopListBoard& board,
                               const ObjRef& listTemplate, const ObjRef& parent, engine::Vec3 position,
                               const ObjRef& panelLoading, bool reloadOnEmpty, ObjRef& built,
                               std::vector<std::string>& avatars) {
  if (!answer.Step(Modules::requestTime, Modules::maxTime)) {
    Invoke(step, Modules::requestTime);
    return false;
  }
  board.listTemplate = listTemplate;
  board.parent = parent;
  board.position = position;
  board.panelLoading = panelLoading;
  board.reloadOnEmpty = reloadOnEmpty;
  // An error is only logged, leaving built as it was. A successful answer replaces built only if
  // top_list::Show returns true, so a board from an earlier visit stays referenced when the new
  // list cannot be used.
  const std::string error = answer.Error();
  if (!error.empty())
    engine::Log("results: a top list failed: " + error);
  else if (top_list::Show(board, answer.Body(), gameObject()->activeInHierarchy()))
    built = board.shown;
  avatars = board.avatars;
  // Emptied last, since both the error and the body are read from it above.
  answer = {};
  return true;
}

void PageAchievement::CheckCountryList() {
  ShowList(countryList_, "CheckCountryList", countryBoard_, listTempCountry, parentListCountry, pointListCountry,
           panelLoadingC, true, panelTopCountry, listAvatarCountry);
}

// An empty race list leaves the board as it was.
void PageAchievement::CheckMultiplayerList() {
  ShowList(multiplayerList_, "CheckMultiplayerList", multiplayerBoard_, listTempMultiplayer, parentListMultiplayer,
           pointListMultiplayer, panelLoadingD, false, panelTopMultiplayer, listAvatarMultiPlayer);
}

// ---- tabs and buttons

void PageAchievement::ShowTabs(int friends, int country, int worldList, int multiplayer) {
  // 1 shown, 0 hidden, -1 left as it is.
  const std::pair<const ObjRef*, int> tabs[] = {{&parentListFriend, friends},
                                                {&parentListCountry, country},
                                                {&parentListWorld, worldList},
                                                {&parentListMultiplayer, multiplayer}};
  // Negative values are skipped, which lets a caller leave a list alone. ButtonTopFacebookClick
  // passes 1, 0, -1, 0: friends are shown, country and multiplayer are hidden, and the world list
  // keeps its state.
  for (const auto& [list, shown] : tabs)
    if (shown >= 0) UiControl::SetActive(list->Get(), shown == 1);
}

void PageAchievement::ButtonTopFacebookClick() {
  run_end::PlayClip(Modules::audioButton);
  ShowTabs(1, 0, -1, 0);
}

void PageAchievement::ButtonTopCountryClick() {
  run_end::PlayClip(Modules::audioButton);
  ShowTabs(0, 1, -1, 0);
}

void PageAchievement::ButtonTopWorldClick() {
  run_end::PlayClip(Modules::audioButton);
  ShowTabs(0, 0, 1, -1);
}

void PageAchievement::ButtonTopMultiplayerClick() {
  run_end::PlayClip(Modules::audioButton);
  ShowTabs(0, 0, -1, 1);
}

void PageAchievement::ButtonLoginFacebook() {
  run_end::PlayClip(Modules::audioButton);
  FacebookController* fb = Controller();
  if (fb && platform::SocialNetwork::Current()) {
    fb->FBlogin();
    // The login page opens in the browser: say where to look for a while.
    UiControl::SetText(textNoteBonus.Get(), GameTexts::Get("topLoginInBrowser"));
    // Drops the restore still pending from an earlier click. Otherwise a second click 5 seconds
    // after the first would have its message wiped after 3 seconds instead of 8.
    CancelInvoke("ShowLoginNote");
    Invoke("ShowLoginNote", 8.0f);
    return;
  }
  // No social network to log in to: say so for a second instead of doing nothing.
  UiControl::SetText(textNoteBonus.Get(), GameTexts::Get("topLoginUnavailable"));
  CancelInvoke("ShowLoginNote");
  Invoke("ShowLoginNote", 1.0f);
}

void PageAchievement::ShowLoginNote() {
  // The figure sits between two translated halves, so each language can word the text on either
  // side of it. This is also the delayed call that replaces the temporary login messages.
  UiControl::SetText(textNoteBonus.Get(),
                     GameTexts::Get("topNoteGetStart") + " 10000 " + GameTexts::Get("topNoteGetEnd"));
}

void PageAchievement::LeaveTo(GameObject* page) {
  UiControl::SetActive(page, true);
  // Hiding the page leads to OnDisable, which cancels its delayed calls, so anything to be
  // scheduled for later must not be left to this page after LeaveTo.
  UiControl::SetActive(gameObject(), false);
}

void PageAchievement::ButtonPlayClick() {
  run_end::PlayClip(Modules::audioTapPlay);
  Modules::autoTapPlay = true;
  LeaveTo(Modules::containMainGame.Get());
  PageMainGame* main = PageMainGame::Current();
  if (!main) return;
  // Only a game that is over is reset. In any other state the current one is kept and goes
  // straight to CheckTapNow.
  if (Modules::statusGame == StatusGame::over)
    main->ResetGame();
  else
    main->CheckTapNow();
}

void PageAchievement::ButtonGoHomeClick() {
  run_end::PlayClip(Modules::audioButton);
  LeaveTo(Modules::containMainGame.Get());
  // If the game is not over, going home is just a change of pages.
  if (Modules::statusGame != StatusGame::over) return;
  if (PageMainGame* main = PageMainGame::Current()) main->ResetGame();
}

void PageAchievement::ButtonShopClick() {
  run_end::PlayClip(Modules::audioButton);
  GameObject* shop = Modules::containShopItem.Get();
  LeaveTo(shop);
  // Calling by name spares this page from knowing the shop's class; if the shop is unset or no
  // component has the routine, nothing happens.
  CallOn(shop, "CallStart");
}

// ---- double coins

void PageAchievement::SetDoubleCoinLook(const engine::Color& picture, const engine::Color& text, bool usable) {
  GameObject* button = doubleCoin.Get();
  // Without the button object the text colour is left alone too, as the two are meant to change
  // together.
  if (!button) return;
  if (auto* img = button->GetComponent<engine::Image>()) img->color = picture;
  if (auto* t = textDoubleCoin ? textDoubleCoin.Get()->GetComponent<engine::Text>() : nullptr) t->color = text;
  if (auto* b = button->GetComponent<engine::Button>()) b->SetInteractable(usable);
}

void PageAchievement::DoubleCoins() {
  if (doubled_) return;
  Modules::itemBonusViewAds = "DoubleCoins";
  ADSController* ads = ADSController::Instance();
  if (!ads) return;
  // The video can finish after this page object is gone. The callback therefore holds a reference
  // it can test instead of a raw this pointer.
  engine::Ref<PageAchievement> self(this);
  ads->RequestRewardBasedVideo(true, [self](bool watched) {
    if (PageAchievement* page = self.Get()) page->CallReward(watched);
  });
}

// Called when the video request ends. An unfinished video pays nothing, and neither does one that
// ends after the player has left the page.
void PageAchievement::CallReward(bool obj) {
  // Paid once a visit: a second finished video after a double pays nothing.
  if (!obj || doubled_ || !UiControl::IsShown(Modules::containAchievement.Get())) return;
  doubled_ = true;
  // Adds the run's coins once more: with 40 from the run and a total of 500, the total becomes 540
  // and the run figure counts up to 80.
  Modules::totalCoin += Modules::coinPlayer;
  Modules::SaveCoin();
  UiControl::SetText(textCoin.Get(), std::to_string(Modules::totalCoin));
  CountUp(textHighCoin.Get(), static_cast<float>(2 * Modules::coinPlayer));
  SetDoubleCoinLook(colorBlinkCoinA, colorBlinkTextA, false);
  // Otherwise the next blink would recolour the button that was just switched off.
  CancelInvoke("BlinkDoubleCoin");
}

void PageAchievement::BlinkDoubleCoin() {
  GameObject* button = doubleCoin.Get();
  auto* img = button ? button->GetComponent<engine::Image>() : nullptr;
  auto* text = textDoubleCoin ? textDoubleCoin.Get()->GetComponent<engine::Text>() : nullptr;
  if (img) {
    // The picture's current colour is the only record of the phase. Any colour other than exactly
    // A turns to A, so a changed colour finds its way back into the rhythm.
    const bool a = img->color == colorBlinkCoinA;
    img->color = a ? colorBlinkCoinB : colorBlinkCoinA;
    if (text) text->color = a ? colorBlinkTextB : colorBlinkTextA;
  }
  // Schedules itself even if the picture is missing, and goes on until cancelled; a full cycle of
  // both colours takes one second.
  Invoke("BlinkDoubleCoin", 0.5f);
}

// ---- lifecycle

void PageAchievement::OnUpdate() {
  // The back key is left alone while a house ad claims it, and in the frame CallStart ran, so the
  // press that led here does not also leave the page.
  if (HouseAdView::TakesBackKey() || engine::Time::frameCount() == startedFrame_) return;
  if (engine::Input::GetKeyDown(engine::Key::Escape) || engine::Input::GetKeyDown(engine::Key::Back))
    ButtonGoHomeClick();
}

// Without a name this cancels every delayed call of the component. The blink and the friends board
// check would otherwise repeat without end.
void PageAchievement::OnDisable() { CancelInvoke(); }
