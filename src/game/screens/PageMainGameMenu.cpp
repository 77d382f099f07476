// The main screen's buttons, its home counters and the keys dialog texts.
// Pages and dialogs whose content is not built yet open
// empty here; their own controllers fill them once they exist.
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/base/GameAudio.h"
#include "game/base/GameTexts.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/online/MessageFindOpponent.h"
#include "game/online/MessageInviteFB.h"
#include "game/online/MessageShareFB.h"
#include "game/progression/ChallengeController.h"
#include "game/progression/MissionsController.h"
#include "game/screens/CooldownKey.h"
#include "game/screens/CooldownSkis.h"
#include "game/screens/MessagePauseGame.h"
#include "game/screens/PageAchievement.h"
#include "game/screens/PageConstructHero.h"
#include "game/screens/PageMainGame.h"
#include "game/screens/PageShopItems.h"
#include "game/services/ButtonStatus.h"
#include "game/services/Recorder.h"

using engine::GameObject;

// Modules::audioButton is read at the moment of the press, so a clip assigned later is picked up
// without any change here.
void PageMainGame::PlayButtonSound() { GameAudio::PlayOnce(Modules::audioButton); }

// Hides the home screen's container first, then activates the page root. It does not start the
// page: each caller looks up the page's component afterwards and runs its CallStart, so the entry
// code runs on a root that has already been switched on.
void PageMainGame::ShowPage(const ObjRef& page) {
  UiControl::SetActive(containMainGame.Get(), false);
  UiControl::SetActive(page.Get(), true);
}

void PageMainGame::ButtonRankingClick() {
  PlayButtonSound();
  ShowPage(containAchievement);
  GameObject* root = containAchievement.Get();
  // Both lookups may come back null. The page is then still shown, only its entry code is skipped.
  if (auto* results = root ? root->GetComponent<PageAchievement>() : nullptr) results->CallStart();
}

void PageMainGame::ButtonHeroClick() {
  PlayButtonSound();
  ShowPage(containHeroConstruct);
  if (GameObject* page = containHeroConstruct.Get())
    if (auto* heroes = page->GetComponent<PageConstructHero>()) heroes->CallStart();
}

void PageMainGame::ButtonShopClick() {
  PlayButtonSound();
  ShowPage(containShopItem);
  if (GameObject* page = containShopItem.Get())
    if (auto* shop = page->GetComponent<PageShopItems>()) shop->CallStart();
}

void PageMainGame::ButtonOnlineClick() {
  PlayButtonSound();
  GameObject* box = findOpponentsBox.Get();
  UiControl::OpenBox(box);
  // The box is opened before CallStart, and a box without the component simply stays as OpenBox
  // left it.
  if (auto* find = box ? box->GetComponent<MessageFindOpponent>() : nullptr) find->CallStart();
}

void PageMainGame::ButtonSettingClick() {
  PlayButtonSound();
  UiControl::OpenBox(mesSetting.Get());
}

void PageMainGame::ButtonSkisMenuClick() {
  PlayButtonSound();
  GameObject* box = getSkisBox.Get();
  UiControl::OpenBox(box);
  // Opening comes first here and the component's ShowMessageBox second, the reverse of the
  // missions and challenge buttons, which update their texts before the box opens.
  if (auto* cooldown = box ? box->GetComponent<CooldownSkis>() : nullptr) cooldown->ShowMessageBox();
}

void PageMainGame::ButtonKeyMenuClick() {
  PlayButtonSound();
  GameObject* box = getKeysBox.Get();
  UiControl::OpenBox(box);
  if (auto* cooldown = box ? box->GetComponent<CooldownKey>() : nullptr) cooldown->ShowMessageBox();
}

void PageMainGame::ButtonMissionsClick() {
  PlayButtonSound();
  // The language is updated on every press, before the box opens, so a language changed since the
  // last visit is taken up.
  if (GameObject* box = missionsBox.Get())
    if (auto* missions = box->GetComponent<MissionsController>()) missions->UpdateLanguage();
  UiControl::OpenBox(missionsBox.Get());
}

void PageMainGame::ButtonChallengeClick() {
  PlayButtonSound();
  if (GameObject* box = challengeBox.Get())
    if (auto* challenge = box->GetComponent<ChallengeController>()) challenge->UpdateLanguage();
  // Opening does not depend on the lookup above: a box without a ChallengeController is opened
  // with the texts it already has.
  UiControl::OpenBox(challengeBox.Get());
}

void PageMainGame::ButtonRateClick() {
  PlayButtonSound();
  UiControl::OpenBox(rateBox.Get());
}

void PageMainGame::ButtonShareFacebook() {
  PlayButtonSound();
  // Once the share hero is unlocked, sharing needs no dialog.
  if (Modules::CheckReceivedFB()) return Modules::ClickShareFB();
  // StartShowMessage runs before OpenBox, so whatever it sets up is done by the time the dialog
  // opens.
  if (auto* box = shareFBBox ? shareFBBox.Get()->GetComponent<MessageShareFB>() : nullptr) box->StartShowMessage();
  UiControl::OpenBox(shareFBBox.Get());
}

void PageMainGame::ButtonInviteFacebook() {
  PlayButtonSound();
  // With the day's allowance spent, invitations go out without a dialog or a reward.
  if (Modules::coinMaxInvite <= 0) return MessageInviteFB::SendWithoutReward();
  if (auto* box = inviteFBBox ? inviteFBBox.Get()->GetComponent<MessageInviteFB>() : nullptr) box->StartShowMessage();
  UiControl::OpenBox(inviteFBBox.Get());
}

void PageMainGame::ButtonPauseGameClick() {
  PlayButtonSound();
  // While startViewOnline is set, the press only makes its sound: neither the box nor the time
  // scale is touched.
  if (Modules::startViewOnline) return;
  UiControl::OpenBox(mesPauseGame.Get());
  GameObject* box = mesPauseGame.Get();
  // With a MessagePauseGame on the box, the rest is left to its ShowMessageBox. Otherwise the time
  // scale is set to 0 here, so that game time still stops behind a plain box.
  if (auto* pause = box ? box->GetComponent<MessagePauseGame>() : nullptr)
    pause->ShowMessageBox();
  else
    engine::Time::SetTimeScale(0.0f);
}

// ---- record button

namespace {
// An empty reference or an object without an Image is passed over, so the record state can change
// even where the scene has no icon.
void TintRecordIcon(const engine::Ref<GameObject>& icon, const engine::Color& c) {
  if (GameObject* o = icon.Get())
    if (auto* img = o->GetComponent<engine::Image>()) img->color = c;
}
}  // namespace

// Without a recorder that can record, nothing acts: the state and the icon
// stay as they are.
void PageMainGame::ButtonRecord() {
  PlayButtonSound();
  Recorder* recorder = Recorder::Instance();
  if (!recorder) return;
  // statusRecord is 0 when idle, 1 while recording and 2 while paused, and it picks the request to
  // make. The recorder's answer decides whether the state moves at all.
  const bool acted = statusRecord == 0   ? recorder->StartRecord()
                     : statusRecord == 1 ? recorder->PauseRecord()
                                         : recorder->ResumeRecord();
  if (!acted) return;
  // From 0 or 2 the state becomes 1, and from 1 it becomes 2; the button never leads back to 0.
  // That is done by stopping or sharing the video.
  statusRecord = statusRecord == 1 ? 2 : 1;
  TintRecordIcon(imgRecordIcon, statusRecord == 1 ? colorRecordStart : colorRecordStop);
  // The new recording can be shared from here at once.
  Modules::SetStatusButShareVideo(butShareVideo.Get());
}

void PageMainGame::ButtonStopRecord() {
  Recorder* recorder = Recorder::Instance();
  // A refused stop keeps state and icon, so the record button goes on with pause or resume instead
  // of asking for a new recording.
  if (!recorder || !recorder->StopRecord()) return;
  statusRecord = 0;
  TintRecordIcon(imgRecordIcon, colorRecordStop);
}

void PageMainGame::ButtonUploadVideo() { UploadVideoFrom(butShareVideo.Get()); }

// The button comes in as a parameter so that another screen can pass its own: when there is no
// video, that one is disabled and not butShareVideo.
void PageMainGame::UploadVideoFrom(GameObject* myButton) {
  PlayButtonSound();
  Recorder* recorder = Recorder::Instance();
  if (recorder && recorder->isAvailableVideo) {
    // A share that did not go through leaves everything as it was, and the button can be pressed
    // again.
    if (!recorder->ShareRecord()) return;
    // After sharing, the state is the same as after ButtonStopRecord, so the next press of the
    // record button starts a new recording.
    statusRecord = 0;
    TintRecordIcon(imgRecordIcon, colorRecordStop);
    return;
  }
  // No recorded video: only that button is switched off.
  if (auto* status = myButton ? myButton->GetComponent<ButtonStatus>() : nullptr)
    status->Disable();
  else if (auto* button = myButton ? myButton->GetComponent<engine::Button>() : nullptr)
    button->SetInteractable(false);
}

// ---- home counters and key texts

void PageMainGame::EffectAddSkisKeys() {
  // Outside the menu the old values are left alone, so changes made during a run add up and show
  // as one difference at the next call in the menu.
  if (Modules::statusGame != StatusGame::menu) return;
  if (Modules::totalSkis != oldValueSkis) {
    GameObject* at = parentSkis.Get();
    // The effect gets the difference, not the total: with oldValueSkis 3 and totalSkis 5 it is 2,
    // and after spending one from 3 it is -1.
    Modules::ShowPanelEffectAddPoint(Modules::totalSkis - oldValueSkis, engine::Vec3(0.0f), at, 0.3f);
    // The label changes 0.3 seconds later, the same figure the effect is given. Invoke takes the
    // method by name, so renaming UpdateNewTotalSkis means changing this string too.
    Invoke("UpdateNewTotalSkis", 0.3f);
    // Stored at once and not in the delayed step, otherwise a second call within the 0.3 seconds
    // would show the same difference again.
    oldValueSkis = Modules::totalSkis;
  }
  if (Modules::totalKey != oldValueKeys) {
    GameObject* at = parentKey.Get();
    Modules::ShowPanelEffectAddPoint(Modules::totalKey - oldValueKeys, engine::Vec3(0.0f), at, 0.3f);
    Invoke("UpdateNewTotalKey", 0.3f);
    oldValueKeys = Modules::totalKey;
  }
}

// Reads the total when the delay is over, so two changes close together both end with the newest
// number on the label.
void PageMainGame::UpdateNewTotalSkis() { UiControl::SetText(textSkis.Get(), std::to_string(Modules::totalSkis)); }

void PageMainGame::UpdateNewTotalKey() { UiControl::SetText(textKey.Get(), std::to_string(Modules::totalKey)); }

// Writes a different label from UpdateNewTotalKey, at once and without an effect.
void PageMainGame::UpdateKeys() { UiControl::SetText(textTotalKeySave.Get(), std::to_string(Modules::totalKey)); }

// The number follows the localized text after a space, and the font is looked up under the same
// key, so text and font stay matched in every language.
void PageMainGame::UpdateNeedKeys(int total) {
  UiControl::SetTextInFont(textNeedKeys.Get(), GameTexts::Get("playKeyNeed") + " " + std::to_string(total),
                           GameTexts::FontOf("playKeyNeed"));
}
