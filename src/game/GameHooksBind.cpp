/*
 * Fills the GameHooks slots with small functions through which callers reach the camera, hero,
 * pages, sound and online services. The lambdas capture nothing: those that need a live object
 * look it up at each call, through Current(), Instance(), a Modules handle or a component of the
 * object passed in, so one binding serves across scene changes. When that object is absent they do
 * nothing or return a plain fallback. GameApp::Start binds before it calls GameHooks::RequireBound
 * and loads data, and GameApp's destructor resets the hooks.
 */
#include "game/GameHooksBind.h"

#include "engine/ui/Selectable.h"

#include "game/base/AllLanguages.h"
#include "game/base/GameAudio.h"
#include "game/base/GameHooks.h"
#include "game/base/GameTexts.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/hero/CameraController.h"
#include "game/hero/HeroController.h"
#include "game/hero/PanelShowUseItem.h"
#include "game/hero/PlaySparksSkis.h"
#include "game/online/AvatarDownload.h"
#include "game/online/FacebookController.h"
#include "game/online/LoadListEnemy.h"
#include "game/online/NetworkMagnager.h"
#include "game/screens/MessageSaveMe.h"
#include "game/screens/PageAchievement.h"
#include "game/screens/PageMainGame.h"
#include "game/screens/PageOpenMysteryBox.h"
#include "game/services/ADSController.h"
#include "game/services/Recorder.h"
#include "game/world/BarrierInformation.h"
#include "game/world/HighItemsController.h"
#include "game/world/ItemInformation.h"
#include "game/world/ListResourcesGame.h"

namespace {

// Null both when no main character is set and when that object has no HeroController, so callers
// test a single pointer. The result is looked up afresh each time and is not meant to be kept.
HeroController* Hero() {
  engine::GameObject* h = Modules::mainCharacter.Get();
  return h ? h->GetComponent<HeroController>() : nullptr;
}

// Asks Has first, so an unknown key gives an empty string and never reaches Get.
std::string TextOrEmpty(const std::string& key) { return GameTexts::Has(key) ? GameTexts::Get(key) : std::string(); }

}  // namespace

// Binding again overwrites the slots. GameApp passes a loadScene that calls RequestScene, which
// only stores the name; AfterFrame does the change, so the scene that asked stays intact until the
// frame is over, and of two requests in one frame the later wins. With the default argument the
// loadScene slot ends up empty.
void BindGameHooks(std::function<void(const std::string& sceneName)> loadScene) {
  // Camera: the main camera's controller, whichever is current.
  GameHooks::resetTimeFollow = [] {
    if (CameraController* c = CameraController::Current()) c->ResetTimeFollow();
  };
  GameHooks::setTimeFollow = [](float value) {
    if (CameraController* c = CameraController::Current()) c->timeFollow = value;
  };
  GameHooks::originTimeFollow = [] {
    CameraController* c = CameraController::Current();
    // Without a camera the caller still gets a usable, non-zero follow time.
    return c ? c->originTimeFollow : 0.25f;
  };
  GameHooks::lowerCameraPitch = [](float degrees) {
    if (CameraController* c = CameraController::Current()) c->LowerPitch(degrees);
  };

  // Sound and texts.
  GameHooks::playAudioClip = [](const std::string& clip) { GameAudio::PlayOnce(clip); };
  GameHooks::localizedText = TextOrEmpty;
  GameHooks::playHighScore = [] { return GameTexts::Get("playHighScore"); };
  GameHooks::menuWaitMoment = [](int indexLanguage) {
    return GameTexts::Has("menuWaitMoment") ? GameTexts::Get("menuWaitMoment", indexLanguage) : std::string();
  };

  // The language table takes the scene's flags and font sets.
  GameHooks::languageResources = [](engine::GameObject& holder) {
    // A holder without ListResourcesGame leaves the lists set by an earlier scene in place.
    if (auto* r = holder.GetComponent<ListResourcesGame>()) {
      AllLanguages::listIconLang = r->listIconLang;
      AllLanguages::listFontLangA = r->listFontLangA;
      AllLanguages::listFontLangB = r->listFontLangB;
    }
  };

  // Run end. The hero ends the run itself when it leaves the road.
  GameHooks::handleGameOver = [] { Modules::HandleGameOver(); };
  GameHooks::startSaveMeOffer = [](engine::GameObject& box) {
    if (auto* offer = box.GetComponent<MessageSaveMe>()) offer->StartShowMessage();
  };
  GameHooks::stopRecord = [] {
    if (PageMainGame* page = PageMainGame::Current()) page->ButtonStopRecord();
  };
  GameHooks::videoAvailable = [] {
    const Recorder* recorder = Recorder::Instance();
    // No recorder counts as no video.
    return recorder && recorder->isAvailableVideo;
  };
  GameHooks::showInterstitial = [] {
    if (ADSController* ads = ADSController::Instance()) ads->ShowInterstitial();
  };
  GameHooks::startOpenBox = [] {
    engine::GameObject* root = Modules::containOpenBox.Get();
    // A missing root gives a null page, so one test covers both an unset box and one without the
    // component.
    if (auto* page = root ? root->GetComponent<PageOpenMysteryBox>() : nullptr) page->CallStart();
  };
  GameHooks::startResults = [] {
    if (PageAchievement* page = PageAchievement::OfScene()) page->CallStart();
  };

  // Interface.
  GameHooks::fireTrigger = [](engine::GameObject& o, const std::string& trigger) {
    UiControl::FireTrigger(&o, trigger);
  };
  GameHooks::flightPanelShown = [] {
    return PanelShowUseItem::RunningOf(TypeItems::jetpack) || PanelShowUseItem::RunningOf(TypeItems::hoverbike);
  };
  GameHooks::swipeThresholds = [](int offset) {
    if (PageMainGame* p = PageMainGame::Current()) {
      // The offset is added to the original distance, not the current one, so repeated calls do
      // not add up: with an original of 50, an offset of 20 gives 70 however often it is set, and
      // 0 restores 50.
      p->minSwipeDistX = p->originSwipeDistX + static_cast<float>(offset);
      p->minSwipeDistY = p->originSwipeDistY + static_cast<float>(offset);
    }
  };
  GameHooks::hideChallengeLater = [](float delay) {
    // The routine is given by name as a string, so its spelling has to stay in step with the
    // page's own.
    if (PageMainGame* page = PageMainGame::Current()) page->Invoke("AudoHideChallenge", delay);
  };

  // World.
  GameHooks::playSparksSkis = [](bool left) {
    HeroController* hero = Hero();
    engine::GameObject* board = hero ? hero->skisNow.Get() : nullptr;
    // The sparks may sit on a child of the board. Any gap in the chain from hero to board to
    // sparks ends in null and nothing plays.
    if (auto* sparks = board ? board->GetComponentInChildren<PlaySparksSkis>() : nullptr) sparks->PlayParticle(left);
  };
  // The saved terrain state keeps the hero's ground.
  GameHooks::groundNear = [] {
    HeroController* hero = Hero();
    // Without a hero the ground height reads as 0, which a caller cannot tell from a real height
    // of 0.
    return hero ? hero->GetGroundNear() : 0.0f;
  };
  GameHooks::currentChaser = []() -> engine::GameObject* {
    PageMainGame* page = PageMainGame::Current();
    return page ? page->createEnemyLeft.Get() : nullptr;
  };
  GameHooks::resetCollectibles = [](engine::GameObject& pool) {
    if (auto* high = pool.GetComponent<HighItemsController>()) high->ResetAllItems();
  };
  // A save-me clears the road: obstacles and collectibles around the hero.
  GameHooks::clearForReborn = [](engine::GameObject& o) {
    // The order matters: the object is tried as an obstacle first, and only when that returns
    // false as a collectible.
    if (!BarrierInformation::ClearForReborn(o)) ItemInformation::ClearForReborn(o);
  };
  GameHooks::showMessageBonusRoad = [](int type) { Modules::ShowMessageBonusRoad(type); };
  GameHooks::landBalloon = [](engine::GameObject& ground) {
    if (HeroController* hero = Hero()) hero->LandBalloon(ground);
  };

  // Online: the rivals of a run and avatar pictures.
  GameHooks::reloadRivals = [](engine::GameObject& holder) {
    if (auto* rivals = holder.GetComponent<LoadListEnemy>()) rivals->CallStart();
  };
  // A run's rivals from the social network's friends (rival mode not "Country").
  GameHooks::loadFriendRivals = [] {
    if (FacebookController* fb = FacebookController::Instance()) fb->LoadFriendRivals();
  };
  GameHooks::downloadPicture = [](const std::string& url, std::function<void(const std::string&)> done) {
    // The transfer is moved on by AvatarDownload::Poll after each frame, so whatever done captures
    // has to stay valid beyond this call.
    AvatarDownload::Start(url, std::move(done));
  };

  // The online race: the room goes with a race run's end; its run starts and
  // ends on the main screen.
  GameHooks::resetRoom = [] {
    if (NetworkMagnager* net = NetworkMagnager::Current()) net->ResetRoom();
  };
  GameHooks::cancelRoom = [] {
    if (NetworkMagnager* net = NetworkMagnager::Current()) net->CancelRoom();
  };
  GameHooks::startRaceRun = [] {
    if (PageMainGame* page = PageMainGame::Current()) page->ClickPlayGame(false);
  };
  GameHooks::resetMainScreen = [] {
    if (PageMainGame* page = PageMainGame::Current()) page->ResetGame();
  };
  GameHooks::showRunControls = [](bool shown) {
    if (PageMainGame* page = PageMainGame::Current()) UiControl::SetActive(page->containUIPlay.Get(), shown);
  };
  GameHooks::enablePause = [](bool usable) {
    PageMainGame* page = PageMainGame::Current();
    engine::GameObject* pause = page ? page->buttonPause.Get() : nullptr;
    // Acts on the Button component alone; showRunControls above is the hook that switches a whole
    // group of controls on or off.
    if (auto* b = pause ? pause->GetComponent<engine::Button>() : nullptr) b->SetInteractable(usable);
  };

  // Goals and rewards.
  GameHooks::resetMissions = [] { Modules::ResetMissions(); };
  GameHooks::resetChallenge = [] { Modules::ResetChallenge(); };
  GameHooks::updateValueMissions = [] { Modules::UpdateValueMissions(); };
  GameHooks::updateValueChallenge = [] { Modules::UpdateValueChallenge(); };
  GameHooks::reCreateButtonItemBuys = [] {
    if (PageMainGame* page = PageMainGame::Current()) page->ReCreateButtonItemBuys();
  };

  // Scene.
  GameHooks::loadScene = std::move(loadScene);
}
