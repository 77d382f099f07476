/*
 * Drives the main scene from the home screen into a run. OnCreate copies the scene's references
 * into Modules, and OnStart calls ResetGame, which rebuilds the world and actors and ends in
 * CheckTapNow. A run then starts in two stages: ClickPlayGame fires the camera trigger and hides
 * the menu, and StartMainGame sets up the start animation. OnUpdate plays that animation through
 * RunStartAnimation, which finally sets statusGame to play and brings in buttons, hero, chaser and
 * panels. Modules::statusGame is the state shared by these steps, and delayed steps are scheduled
 * by routine name.
 */
#include "game/screens/PageMainGame.h"
#include "game/base/GameHooks.h"
#include "game/progression/SkisController.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEmitter.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/base/GameAudio.h"
#include "game/base/GameTexts.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/hero/CameraController.h"
#include "game/hero/EnemyController.h"
#include "game/hero/HeroController.h"
#include "game/hero/MenuCameraMove.h"
#include "game/online/RunEffectViewEnemy.h"
#include "game/progression/ChallengeController.h"
#include "game/progression/MissionsController.h"
#include "game/screens/ButtonItemBuy.h"
#include "game/services/ADSController.h"
#include "game/world/ChangeHeightFog.h"
#include "game/world/TerrainController.h"

using engine::GameObject;
using engine::Vec3;

// Both macros turn the member's own name into the registered string, so renaming a member renames
// its entry too. The strings passed to Invoke, InvokeRepeating and CancelInvoke below must stay
// equal to the names registered here, and the compiler does not check that.
void PageMainGame::Declare(engine::TypeBuilder<PageMainGame>& t) {
// clang-format off
#define F(name) t.Field(#name, &PageMainGame::name);
  F(containMainGame) F(containHeroConstruct) F(containAchievement) F(containShopItem) F(containHighScore)
  F(containOpenBox) F(containUIMenu) F(containUIPlay) F(textTotalSkis) F(textTotalKeys) F(textCoinPlay)
  F(textScorePlay) F(textXPointPlay) F(textHighScore) F(textSkis) F(textKey) F(textNeedKeys) F(textTotalKeySave)
  F(textTapToPlay) F(textButMission) F(textButChallenge) F(textButTopRun) F(textButHero) F(textButShop)
  F(textButOnline) F(textButApply) F(textButCancel) F(textButUpVideo) F(textFindOpponents) F(textTitleBonusFirst)
  F(textContentBonusFirst) F(textButtonBonusFirst) F(textNoteGetFree) F(containMesItems) F(containButtonBuy)
  F(containEffectAddPoint) F(panelShowBuyItems) F(panelEffectAddPoint) F(panelHighScoreNow) F(panelViewEnemy)
  F(panelGameGuide) F(panelMissions) F(panelChallenge) F(panelBonus) F(panelCrackGlass) F(panelFakeCity)
  F(panelBGEffectBonus) F(panelTextEffectBonus) F(panelTextEffectWinLose) F(parentResultOnline) F(parSpeedFly)
  F(parReborn) F(parSkisCollider) F(itemShoeLeft) F(itemShoeRight) F(itemMagnet) F(itemRocket) F(itemCable)
  F(mesSaveMeBox) F(mesPauseGame) F(mesCountTime) F(mesNotEnoughKey) F(mesSetting) F(getSkisBox) F(getKeysBox)
  F(missionsBox) F(challengeBox) F(listLanguageBox) F(rateBox) F(shareFBBox) F(inviteFBBox) F(networkBox) F(roomBox)
  F(bonusFirstBox) F(findOpponentsBox) F(resultOnlineBox) F(enemyLeft) F(pointStartEnemyLeft) F(policeCar)
  F(pointPoliceCar) F(parentCam) F(parentSkis) F(parentKey) F(butShareVideo) F(buttonPause) F(imgRecordIcon)
  F(colorRecordStop) F(colorRecordStart) F(minSwipeDistX) F(minSwipeDistY) F(maxTime) F(timeAniStart)
#undef F
#define R(name) t.Routine(#name, &PageMainGame::name);
  R(ResetGame) R(CheckTapNow) R(ShowRateBox) R(ChangeAllLanguage) R(StartMainGame) R(HideCarPolice)
  R(ShowMissionsChallenge) R(AudoHideChallenge) R(CheckAvatarEnemy) R(ReCreateButtonItemBuys) R(InputButtonDown)
  R(InputButtonStay) R(InputButtonUp) R(ResetDoubleTap) R(EffectAddSkisKeys) R(UpdateNewTotalSkis)
  R(UpdateNewTotalKey) R(UpdateKeys) R(ButtonRankingClick) R(ButtonHeroClick) R(ButtonShopClick) R(ButtonOnlineClick)
  R(ButtonSettingClick) R(ButtonSkisMenuClick) R(ButtonKeyMenuClick) R(ButtonMissionsClick) R(ButtonChallengeClick)
  R(ButtonRateClick) R(ButtonShareFacebook) R(ButtonInviteFacebook) R(ButtonPauseGameClick) R(ButtonRecord)
  R(ButtonStopRecord) R(ButtonUploadVideo)
#undef R
  // The tap-to-play control plays the tap sound; code starts without it.
  t.Routine("ClickPlayGame", &PageMainGame::ClickPlayGameTap);
  // clang-format on
}

// Null before a page has been created and after the current one is destroyed, so callers test the
// result, as page_leave does.
PageMainGame* PageMainGame::Current() { return current_.Get(); }

// Looked up afresh on each call, because CreateCharacters destroys the hero and makes another. Do
// not keep the returned pointer across a ResetGame. It is null when no model matched the chosen
// code.
HeroController* PageMainGame::Hero() const {
  GameObject* hero = Modules::mainCharacter.Get();
  return hero ? hero->GetComponent<HeroController>() : nullptr;
}

// ---- lifecycle ---------------------------------------------------------------

void PageMainGame::OnCreate() {
  current_ = this;
  // The swipe distances as the scene set them are saved before UpdateValueSensitivity is called,
  // so the origin pair keeps the unscaled values whatever happens to the working pair later.
  originSwipeDistX = minSwipeDistX;
  originSwipeDistY = minSwipeDistY;
  Modules::UpdateValueSensitivity();

  // From here to parSpeedFly the page's references are copied into Modules. This belongs in
  // OnCreate, because the ResetGame run by OnStart already calls Modules functions that may need
  // them. A panel added to the page and used through Modules needs its own line here.
  Modules::itemShoeLeft = itemShoeLeft;
  Modules::itemShoeRight = itemShoeRight;
  Modules::itemMagnet = itemMagnet;
  Modules::itemRocket = itemRocket;
  Modules::itemCable = itemCable;
  Modules::textCoinPlay = textCoinPlay;
  Modules::textScorePlay = textScorePlay;
  Modules::textXPointPlay = textXPointPlay;
  Modules::textHighScore = textHighScore;
  Modules::panelEffectAddPoint = panelEffectAddPoint;
  Modules::panelHighScoreNow = panelHighScoreNow;
  Modules::panelViewEnemy = panelViewEnemy;
  Modules::panelGameGuide = panelGameGuide;
  Modules::panelMissions = panelMissions;
  Modules::panelChallenge = panelChallenge;
  Modules::panelBonus = panelBonus;
  Modules::panelCrackGlass = panelCrackGlass;
  Modules::panelBGEffectBonus = panelBGEffectBonus;
  Modules::panelTextEffectBonus = panelTextEffectBonus;
  Modules::panelTextEffectWinLose = panelTextEffectWinLose;
  Modules::panelFakeCity = panelFakeCity;
  Modules::parentResultOnline = parentResultOnline;
  Modules::containMesItems = containMesItems;
  Modules::containButtonBuy = containButtonBuy;
  Modules::containEffectAddPoint = containEffectAddPoint;
  Modules::mesSaveMeBox = mesSaveMeBox;
  Modules::mesNotEnoughKey = mesNotEnoughKey;
  Modules::bonusFirstBox = bonusFirstBox;
  Modules::resultOnlineBox = resultOnlineBox;
  Modules::containMainGame = containMainGame;
  Modules::containHeroConstruct = containHeroConstruct;
  Modules::containAchievement = containAchievement;
  Modules::containShopItem = containShopItem;
  Modules::containHighScore = containHighScore;
  Modules::containOpenBox = containOpenBox;
  Modules::parReborn = parReborn;
  Modules::parSkisCollider = parSkisCollider;
  Modules::parSpeedFly = parSpeedFly;

  // The tap-to-play label keeps the title font of whatever language is set.
  if (GameObject* tap = textTapToPlay.Get())
    if (auto* label = tap->GetComponent<engine::Text>()) label->fontSet = engine::FontSet::A;
  ChangeAllLanguage();
}

void PageMainGame::OnStart() {
  InvokeRepeating("EffectAddSkisKeys", 2.0f, 2.0f);
  ResetGame();
}

void PageMainGame::OnDestroy() {
  // Cleared only while it still points here, so a page that has already taken over in its OnCreate
  // is not wiped out by the old one going away.
  if (current_.Get() == this) current_.Reset();
}

void PageMainGame::OnUpdate() {
  // While time stands still, any touch in progress is let go on every frame and the rest is
  // skipped: the back key is not read here, and the start animation does not advance.
  if (engine::Time::timeScale() == 0.0f) {
    InputButtonUp();
    return;
  }
  // A page in front (shop, heroes...) takes the back key itself.
  if ((engine::Input::GetKeyDown(engine::Key::Escape) || engine::Input::GetKeyDown(engine::Key::Back)) &&
      UiControl::IsShown(containMainGame.Get())) {
    // With a dialog open the back key does nothing on this page. The dialogs that count are those
    // listed in CheckNoMessageShow.
    if (!CheckNoMessageShow()) return;
    if (Modules::statusGame == StatusGame::play)
      ButtonPauseGameClick();
    else if (Modules::statusGame == StatusGame::menu)
      ButtonSettingClick();
  }
  HandleKeys();
  RunStartAnimation();
}

void PageMainGame::ChangeAllLanguage() {
  const struct {
    ObjRef* label;
    const char* key;
  } labels[] = {{&textTapToPlay, "menuTapToPlay"},
                {&textButMission, "menuMissions"},
                {&textButChallenge, "menuChallenge"},
                {&textButTopRun, "menuTopRun"},
                {&textButHero, "menuHero"},
                {&textButShop, "menuShop"},
                {&textButOnline, "menuOnline"},
                {&textButApply, "menuApply"},
                {&textButCancel, "menuCancel"},
                {&textButUpVideo, "menuUpVideo"},
                {&textFindOpponents, "menuFindOpponents"},
                {&textTitleBonusFirst, "playBonusTitle"},
                {&textContentBonusFirst, "playBonusContent"},
                {&textButtonBonusFirst, "playBonusButton"},
                {&textNoteGetFree, "menuGetFree"}};
  // A label whose key has no entry keeps the text it already has.
  for (const auto& l : labels)
    if (GameTexts::Has(l.key)) UiControl::SetLocalized(l.label->Get(), l.key);
}

// ---- reset and home actors ------------------------------------------------------

void PageMainGame::ResetGame() {
  if (GameObject* fly = parSpeedFly.Get()) fly->SetActive(false);
  ButtonStopRecord();
  Modules::SetStatusButShareVideo(butShareVideo.Get());

  UiControl::SetActive(rateBox.Get(), false);
  UiControl::SetActive(containUIMenu.Get(), true);
  UiControl::SetActive(containUIPlay.Get(), false);
  UiControl::SetText(textCoinPlay.Get(), "0");

  GameAudio::PlayLoop(Modules::audioBackgrond, gameObject());

  UiControl::FireTrigger(gameObject(), "TriReset");
  if (auto* moves = GetComponent<MenuCameraMove>()) moves->SetEnabled(true);
  if (auto* animator = GetComponent<engine::Animator>()) animator->SetEnabled(true);

  // Exactly one page root is left showing. A new full-screen page must join the list below, or it
  // would stay up over the home screen after a reset.
  UiControl::SetActive(containMainGame.Get(), true);
  for (ObjRef* page :
       {&containHeroConstruct, &containAchievement, &containShopItem, &containHighScore, &containOpenBox})
    UiControl::SetActive(page->Get(), false);

  if (GameObject* box = missionsBox.Get())
    if (auto* missions = box->GetComponent<MissionsController>()) missions->StartShowMessage(false);
  if (GameObject* box = challengeBox.Get())
    if (auto* challenge = box->GetComponent<ChallengeController>()) challenge->StartShowMessage(false);

  UiControl::SetText(textTotalSkis.Get(), std::to_string(Modules::totalSkis));
  UiControl::SetText(textTotalKeys.Get(), std::to_string(Modules::totalKey));

  Modules::ResetGame();
  PrepareButtonItemBuys();
  Modules::PrepareEffectAddPoint(4);

  // The terrain is reset before CreateCharacters, which hangs the police car under the first piece
  // of listShowTerrain. In the opposite order the car would be attached to a piece chosen before
  // the reset.
  if (auto* terrain = GetComponent<TerrainController>()) terrain->ResetTerrain();
  if (auto* camera = GetComponent<CameraController>()) camera->CallStart();
  // A run left in the middle of a balloon flight comes home to clear air.
  if (auto* fog = GetComponent<ChangeHeightFog>()) {
    fog->ResetValue();
    fog->SetEnabled(false);
  }

  CreateCharacters();
  Modules::PrepareUseItems();
  // An interstitial is loaded ahead of the next game over.
  if (ADSController* ads = ADSController::Instance()) ads->RequestInterstitial(false);
  // Comes last because it may start a run at once when autoTapPlay is set, and that run needs the
  // actors made above.
  CheckTapNow();
}

// Replaces the hero, police car and chaser with new copies of their templates, placed relative to
// the terrain height h. Any of them may be missing: an unknown hero code or an empty template
// skips that actor, and the later run-start code tests for null.
void PageMainGame::CreateCharacters() {
  engine::World& w = world();
  const float h = Modules::pointHeroTerrain;
  if (GameObject* rig = parentCam.Get()) rig->transform().SetPosition(Vec3(0.0f, h, 0.0f));

  if (GameObject* old = Modules::mainCharacter.Get()) w.Destroy(old);
  Modules::mainCharacter.Reset();
  for (const GameObjectRef& model : Modules::listHeroUse) {
    GameObject* m = model.Get();
    if (!m) continue;
    auto* hc = m->GetComponent<HeroController>();
    if (!hc || hc->idHero != Modules::codeHeroUse) continue;
    GameObject* hero = w.Instantiate(m, containMainGame.Get());
    // The hero stands 0.3 above the terrain height: with h at 2.0 it is placed at y 2.3.
    // SetupCharacterStart later reads this position back as the target of the start animation.
    hero->transform().SetPosition(Vec3(0.0f, h + 0.3f, 0.0f));
    Modules::mainCharacter = hero;
    break;
  }
  HeroController* hero = Hero();
  if (hero) hero->CallAniMenu(hero->aniActionMenu, 1.0f, true);

  // The chosen hoverboard model, by its code (a template without one is named by it).
  GameObject* skis = nullptr;
  // There is no break here, so if two models share the code the last one wins, whereas the hero
  // loop above takes the first.
  for (const GameObjectRef& model : Modules::listSkisUse) {
    GameObject* m = model.Get();
    if (!m) continue;
    const auto* info = m->GetComponent<SkisController>();
    if ((info ? info->idSkis : m->name) == Modules::codeSkisUse) skis = m;
  }
  // The hero is given the template itself, not a copy, so it must not be destroyed or altered
  // through mySkis.
  if (hero && skis) hero->mySkis = skis;

  // SetupCharacterStart schedules this hide 5 seconds ahead. If the player returns home sooner,
  // say after 3 seconds, the pending call would switch off the new car 2 seconds after it was
  // placed.
  CancelInvoke("HideCarPolice");
  if (GameObject* car = policeCar.Get()) {
    if (GameObject* old = carPolice.Get()) w.Destroy(old);
    GameObject* parent = nullptr;
    // With no terrain piece available the parent stays null and the car is created without one.
    if (auto* terrain = GetComponent<TerrainController>(); terrain && !terrain->listShowTerrain.empty())
      parent = terrain->listShowTerrain.front().Get();
    GameObject* copy = w.Instantiate(car, parent);
    copy->transform().SetPosition(pointPoliceCar + Vec3(0.0f, h, 0.0f));
    carPolice = copy;
  }

  // Worn as "Skis" on the home screen; the start of the run takes it off.
  if (hero && skis) Modules::SetModelUseItem(hero->gameObject(), hero->codeBody, skis, "Skis", true);

  // The old chaser goes even when there is no template for a new one, and the reference is emptied
  // so that the run start finds null instead of a destroyed object.
  if (GameObject* old = createEnemyLeft.Get()) w.Destroy(old);
  createEnemyLeft.Reset();
  if (GameObject* chaser = enemyLeft.Get()) {
    GameObject* copy = w.Instantiate(chaser, containMainGame.Get());
    copy->transform().SetPosition(pointStartEnemyLeft + Vec3(0.0f, h, 0.0f));
    createEnemyLeft = copy;
    if (auto* enemy = copy->GetComponent<EnemyController>()) enemy->CallAniMenu(enemy->aniIdleStart, 1.0f);
  }
}

void PageMainGame::CheckTapNow() {
  if (Modules::autoTapPlay) {
    // The request is good for one start. It is cleared before the run begins, so the next reset
    // stops at the home screen unless autoTapPlay is set again.
    Modules::autoTapPlay = false;
    ClickPlayGame(false);
    return;
  }
  // Reached only when the run does not start by itself. The box waits a second, and ShowRateBox
  // checks the situation again when it fires.
  if (Modules::totalUseGame >= 3 && Modules::clickRate == 0) Invoke("ShowRateBox", 1.0f);
}

void PageMainGame::ShowRateBox() {
  // A second has passed since the call was scheduled, so the player may have moved on. The status
  // alone is not enough: ClickPlayGame hides containUIMenu at once, while statusGame changes later
  // in StartMainGame. The checks below also cover another page or dialog having been opened.
  if (Modules::statusGame != StatusGame::menu) return;
  if (!UiControl::IsShown(containMainGame.Get()) || !UiControl::IsShown(containUIMenu.Get())) return;
  if (!CheckNoMessageShow()) return;
  ButtonRateClick();
}

bool PageMainGame::CheckNoMessageShow() const {
  // Both the back key and the rate box rely on this list. A new dialog has to be added here, or
  // the back key would open pause or settings on top of it. Order does not matter, since the first
  // one showing settles the answer.
  for (const ObjRef* box : {&mesSetting, &mesPauseGame, &mesSaveMeBox, &mesNotEnoughKey, &getSkisBox, &getKeysBox,
                            &missionsBox, &challengeBox, &listLanguageBox, &mesCountTime, &rateBox, &shareFBBox,
                            &inviteFBBox, &networkBox, &roomBox, &findOpponentsBox, &bonusFirstBox, &resultOnlineBox})
    if (UiControl::IsShown(box->Get())) return false;
  return true;
}

// ---- run start --------------------------------------------------------------------

void PageMainGame::ClickPlayGame(bool playAudio) {
  if (playAudio) GameAudio::PlayOnce(Modules::audioTapPlay);
  GameAudio::PlayOnce(Modules::audioPoStart);
  // This begins the camera move but leaves statusGame alone; StartMainGame sets it to start.
  UiControl::FireTrigger(gameObject(), "TriPlay");
  UiControl::SetActive(rateBox.Get(), false);
  UiControl::SetActive(containUIMenu.Get(), false);
}

void PageMainGame::StartMainGame() {
  Modules::statusGame = StatusGame::start;
  SetupCharacterStart();
}

void PageMainGame::SetupCharacterStart() {
  const float h = Modules::pointHeroTerrain;
  GameAudio::PlayOnce(Modules::audioSurprise);
  if (HeroController* hero = Hero()) {
    if (engine::Transform* skis = hero->transform().Find("Skis")) world().Destroy(skis->gameObject());
    engine::Transform& ht = hero->transform();
    // The home position is saved before the hero is moved. The start animation then runs from
    // pointShowHero back to it; saved afterwards, the target would equal the starting point and
    // the hero would not move.
    pointHeroTarget = ht.position();
    if (GameObject* show = hero->pointShowHero.Get()) {
      Vec3 p = show->transform().position();
      p.y = h;
      ht.SetPosition(p);
    }
    for (const GameObjectRef& deco : hero->listObjectHide) UiControl::SetActive(deco.Get(), false);
    // The value returned here replaces timeAniStart and is used by RunStartAnimation as the length
    // of the animation in seconds. Without a hero it is 0, so the next pass goes straight to play.
    timeAniStart = hero->CallAniMenu(hero->aniOhNoMenu, 1.0f, false);
  } else {
    timeAniStart = 0.0f;
  }
  runTimeAniStart = 0.0f;
  mesAniStart = true;

  if (GameObject* chaser = createEnemyLeft.Get()) {
    const Vec3 at = chaser->transform().position();
    // The chaser's own position is the fallback target, so a copy without an EnemyController stays
    // where it is. Otherwise it heads for its running place in x and z and keeps its height.
    pointEnemyLeftTarget = at;
    if (auto* enemy = chaser->GetComponent<EnemyController>()) {
      enemy->CallAniMenu(enemy->aniRun, 1.0f);
      pointEnemyLeftTarget = Vec3(enemy->pointX, at.y, enemy->pointZNear);
    }
  }
  Invoke("HideCarPolice", 5.0f);
}

void PageMainGame::HideCarPolice() { UiControl::SetActive(carPolice.Get(), false); }

namespace {
// Moves from one point towards another by at most maxStep and returns the target itself once it is
// within reach, so there is no overshoot. At 7.5 units per second and 60 frames per second a step
// is 0.125, so 3 units take 24 frames, or 0.4 s. Equal points return before the division by their
// distance.
Vec3 MoveTowards(const Vec3& from, const Vec3& to, float maxStep) {
  const Vec3 d = to - from;
  const float len = glm::length(d);
  if (len <= maxStep || len == 0.0f) return to;
  return from + d / len * maxStep;
}
}  // namespace

void PageMainGame::RunStartAnimation() {
  if (!mesAniStart) return;
  const float dt = engine::Time::deltaTime();
  // The clock, not the distance, ends this phase. In a 1.0 s animation the hero covers at most 7.5
  // units; if the target were 9 units away, the last 1.5 would be made up by the SetPosition after
  // this block. An actor that arrives early simply waits at its target.
  if (runTimeAniStart < timeAniStart) {
    if (HeroController* hero = Hero())
      hero->transform().SetPosition(MoveTowards(hero->transform().position(), pointHeroTarget, kSpeedAniStart * dt));
    if (GameObject* chaser = createEnemyLeft.Get())
      chaser->transform().SetPosition(
          MoveTowards(chaser->transform().position(), pointEnemyLeftTarget, kSpeedAniStart * dt));
    runTimeAniStart += dt;
    return;
  }
  // Cleared before anything else, so the hand-over below happens once per start whichever return
  // is taken.
  mesAniStart = false;
  if (HeroController* hero = Hero()) hero->transform().SetPosition(pointHeroTarget);
  // A race won before its run got going: the hero stays stopped.
  if (Modules::statusGame == StatusGame::stop) return;
  Modules::statusGame = StatusGame::play;
  UiControl::SetActive(containUIPlay.Get(), true);
  // The pause button cannot be pressed during an online race.
  if (GameObject* pause = buttonPause.Get())
    if (auto* b = pause->GetComponent<engine::Button>()) b->SetInteractable(!Modules::startViewOnline);
  CreateButtonItemBuys();
  SetupCharacterPlay();
  Invoke("CheckAvatarEnemy", 1.0f);
  // ShowMissionsChallenge switches panels on but not off, so whatever an earlier run left showing
  // is hidden first. The guide branches below return without calling it, and the panels stay
  // hidden there.
  UiControl::SetActive(panelMissions.Get(), false);
  UiControl::SetActive(panelChallenge.Get(), false);
  if (Modules::gameGuide == "YES") {
    // A race does not show the guide. It also marks the guide as done, so the next ordinary run
    // will not show it unless gameGuide is set to YES again.
    if (Modules::startViewOnline) {
      Modules::gameGuide = "NO";
      return;
    }
    Modules::SetAllowHoverbike(false);
    if (GameObject* guide = panelGameGuide.Get()) {
      guide->SetActive(true);
      UiControl::SetLocalized(Modules::GetChildObject(guide, "TextGuide"), "playSwipeLeft");
    }
    Modules::distanceEnemy = 2;
    return;
  }
  ShowMissionsChallenge();
}

void PageMainGame::SetupCharacterPlay() {
  if (HeroController* hero = Hero()) {
    // The run passes 0, where PageHighScore passes 1 for the hero it only displays. This is done
    // before ReStart sets the hero going.
    hero->SetupShowMenu(0);
    hero->ReStart();
  }
  if (GameObject* chaser = createEnemyLeft.Get())
    if (auto* enemy = chaser->GetComponent<EnemyController>()) enemy->ReStart(false);
}

void PageMainGame::ShowMissionsChallenge() {
  if (!Modules::dataMissionsUse.empty()) {
    Modules::UpdateValueMissions();
    UiControl::SetActive(panelMissions.Get(), true);
  }
  if (!Modules::dataChallengeUse.empty()) {
    Modules::UpdateValueChallenge();
    UiControl::SetActive(panelChallenge.Get(), true);
    // The challenge panel is taken away after 2 seconds; the missions panel has no such timer
    // here.
    Invoke("AudoHideChallenge", 2.0f);
  }
}

void PageMainGame::AudoHideChallenge() { UiControl::SetActive(panelChallenge.Get(), false); }

void PageMainGame::CheckAvatarEnemy() {
  // A race shows the opponent's live view, not a rival: no list to wait for.
  if (Modules::fbHighScore.empty() && !Modules::startViewOnline) {
    // First called 1 second into the run, this tries again each second while the rival list is
    // empty. With maxTime 5, calls one to five reschedule, and the sixth, about 6 seconds in,
    // gives up and shows the player's own best. The counter goes back to 0 for the next run.
    Runtime += 1;
    if (Runtime <= maxTime) {
      Invoke("CheckAvatarEnemy", 1.0f);
      return;
    }
  }
  Runtime = 0;
  UpdateAvatarEnemy();
}

void PageMainGame::UpdateAvatarEnemy() {
  GameObject* marker = Modules::startViewOnline ? panelViewEnemy.Get() : panelHighScoreNow.Get();
  UiControl::SetActive(marker, true);
  if (Modules::startViewOnline) {
    // The race reset the view at its start; a race already decided keeps its effect.
    if (auto* view = marker ? marker->GetComponent<RunEffectViewEnemy>() : nullptr; view && !view->statusRun)
      view->ResetView();
    return;
  }
  // The player's own best is the score to beat by default; a rival's score replaces it below when
  // the list has one.
  Modules::totalScoreNow = Modules::totalScore;
  auto upper = [](std::string s) {
    // The unsigned char parameter matters: toupper has undefined behaviour for negative values,
    // which plain char can give for bytes of accented letters. It works byte by byte, so in the
    // default C locale multi-byte UTF-8 letters stay as they are.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
  };
  GameObject* avatar = Modules::GetChildObject(marker, "Avatar");
  GameObject* caption = Modules::GetChildObject(marker, "TextHighScore");
  if (!Modules::fbHighScore.empty()) {
    if (!Modules::fbNameEnemy.empty()) UiControl::SetText(caption, upper(Modules::fbNameEnemy.back()));
    // The rival is the last entry of the list, and the name above is taken from the end of its own
    // list to match. The two lists therefore have to be kept in the same order.
    Modules::totalScoreNow = Modules::fbHighScore.back();
    // The rival's picture comes with the score service's downloads.
    return;
  }
  if (!Modules::fbMyAvatar.empty()) {
    UiControl::SetPicture(avatar, Modules::fbMyAvatar);
    UiControl::SetText(caption, upper(Modules::fbName));
  } else {
    UiControl::SetPicture(avatar, Modules::iconAvatarNull);
    UiControl::SetLocalized(caption, "playHighScore");
  }
}

// ---- boosters ------------------------------------------------------------------------

// Both booster buttons are made hidden before the first run and reused: a
// bonus box paying a booster the player had none of shows its button in the
// middle of a run, and copying it then would allocate.
void PageMainGame::PrepareButtonItemBuys() {
  PooledButtonItemBuy("headStart", Modules::iconHeadStart);
  PooledButtonItemBuy("scoreBooster", Modules::iconScoreBooster);
}

GameObject* PageMainGame::PooledButtonItemBuy(const std::string& codeItem, const std::string& iconButton) {
  GameObject* parent = containButtonBuy.Get();
  if (!parent) return nullptr;
  // The object's name is the key to the pool: it is set to codeItem below and searched for here,
  // so repeated calls return the same button. Renaming a button would make the next call create a
  // second one.
  if (GameObject* button = Modules::GetChildObject(parent, codeItem)) return button;
  GameObject* tmpl = panelShowBuyItems.Get();
  if (!tmpl) return nullptr;
  GameObject* button = world().Instantiate(tmpl, parent);
  // A new button is hidden at once, and CallButtonItemBuy shows it when the player holds that
  // booster. Null is returned when the container or the template is missing.
  button->SetActive(false);
  button->name = codeItem;
  if (auto* buy = button->GetComponent<ButtonItemBuy>()) buy->codeItem = codeItem;
  UiControl::SetPicture(Modules::GetChildObject(button, "Icon"), iconButton);
  button->ForEachComponentInChildren<engine::Button>([](engine::Button* b) { b->Prepare(); }, true);
  // Its opening and closing looks are bound now, not when a bonus box first shows it.
  engine::PrepareAnimated(*button);
  return button;
}

void PageMainGame::CreateButtonItemBuys() {
  const bool head = Modules::totalHeadStart >= 1, booster = Modules::totalScoreBooster >= 1;
  if (GameObject* parent = containButtonBuy.Get())
    for (engine::Transform* child : parent->transform().children()) {
      GameObject* button = child->gameObject();
      // Since buttons are reused, one left from an earlier run must be hidden when its booster has
      // run out. Children with other names are not touched.
      if ((button->name == "headStart" && !head) || (button->name == "scoreBooster" && !booster))
        button->SetActive(false);
    }
  // The buttons stack without a gap. With both boosters held, head start sits at y 0 and the score
  // booster at y 120; with the score booster alone, it takes y 0.
  float height = 0.0f;
  if (head) {
    CallButtonItemBuy(0.0f, height, Modules::iconHeadStart, Modules::totalHeadStart, "headStart");
    height = 120.0f;
  }
  if (booster) CallButtonItemBuy(0.0f, height, Modules::iconScoreBooster, Modules::totalScoreBooster, "scoreBooster");
  // Every rebuild ends with this call, including one made during a run through
  // ReCreateButtonItemBuys. It comes after the buttons are set up, so the head-start button is
  // already in place.
  Modules::SetAllowHoverbike(false);
}

void PageMainGame::CallButtonItemBuy(float pointX, float pointY, const std::string& iconButton, int totalTime,
                                     const std::string& codeItem) {
  GameObject* button = PooledButtonItemBuy(codeItem, iconButton);
  if (!button) return;
  button->transform().SetLocalPosition(Vec3(pointX, pointY, 0.0f));
  button->SetActive(true);
  UiControl::SetPicture(Modules::GetChildObject(button, "Icon"), iconButton);
  // Sixteen characters are enough for any 32-bit int: the longest, -2147483648, takes 11 and the
  // terminator one more.
  char number[16];
  std::snprintf(number, sizeof number, "%d", totalTime);
  UiControl::SetText(Modules::GetChildObject(button, "Number"), number);
  // A head-start button shows the lock as it stands.
  if (codeItem == "headStart")
    UiControl::ShowPicture(Modules::GetChildObject(button, "IconLock"), !Modules::allowUseHoverbike);
  UiControl::FireTrigger(button, "TriOpen");
}

// A bonus box paying a booster: the buttons shown again as the player now
// holds them, in place.
void PageMainGame::ReCreateButtonItemBuys() { CreateButtonItemBuys(); }
