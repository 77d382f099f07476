/*
 * Stops the clock for the pause dialog and sees that it starts again. ShowMessageBox sets the time
 * scale to 0; from there the resume button hands the restart to MessageTimeCount, while the home
 * button sets the scale back itself, banks coins and score and resets the main page. OnEnable
 * clears the state of the last opening, and the back key goes through the same ButtonCloseClick as
 * a tap, so closing_ guards both.
 */
#include "game/screens/MessagePauseGame.h"

#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "game/base/GameTexts.h"
#include "game/base/UiControl.h"
#include "game/screens/MessageTimeCount.h"
#include "game/screens/PageMainGame.h"
#include "game/world/TerrainController.h"

void MessagePauseGame::Declare(engine::TypeBuilder<MessagePauseGame>& t) {
  t.Field("countTimeResume", &MessagePauseGame::countTimeResume)
      .Field("effectCount", &MessagePauseGame::effectCount)
      .Field("butShareVideo", &MessagePauseGame::butShareVideo)
      .Field("textSetting", &MessagePauseGame::textSetting)
      .Field("textGoHome", &MessagePauseGame::textGoHome)
      .Field("textButUpVideo", &MessagePauseGame::textButUpVideo)
      .Field("settingBox", &MessagePauseGame::settingBox);
  t.Routine("ShowMessageBox", &MessagePauseGame::ShowMessageBox)
      .Routine("UpdateLanguages", &MessagePauseGame::UpdateLanguages)
      .Routine("ButtonCloseClick", &MessagePauseGame::ButtonCloseClick)
      .Routine("ButtonHomeClick", &MessagePauseGame::ButtonHomeClick)
      .Routine("ButtonSettingClick", &MessagePauseGame::ButtonSettingClick)
      .Routine("ButtonShareVideoClick", &MessagePauseGame::ButtonShareVideoClick);
}

void MessagePauseGame::OnEnable() {
  // Remembered so that OnLateUpdate ignores the back key in the frame that opened the dialog;
  // otherwise one key press could open and close it.
  openedFrame_ = engine::Time::frameCount();
  closing_ = false;
}

void MessagePauseGame::ShowMessageBox() {
  Modules::SetStatusButShareVideo(butShareVideo.Get());
  UpdateLanguages();
  engine::Time::SetTimeScale(0.0f);
}

void MessagePauseGame::UpdateLanguages() {
  for (const auto& [label, text] : {std::pair{&textSetting, "playSetting"}, std::pair{&textGoHome, "playGoHome"},
                                    std::pair{&textButUpVideo, "menuUpVideo"}}) {
    engine::GameObject* o = label->Get();
    // An unset label is skipped here, since GetComponent below is called through the pointer.
    if (!o) continue;
    if (auto* t = o->GetComponent<engine::Text>()) t->fontSet = engine::FontSet::A;
    UiControl::SetText(o, GameTexts::Get(text));
  }
}

void MessagePauseGame::ButtonCloseClick() {
  if (closing_) return;  // one countdown per pause
  closing_ = true;
  UiControl::CloseBox(gameObject());
  engine::GameObject* box = countTimeResume.Get();
  auto* count = box ? box->GetComponent<MessageTimeCount>() : nullptr;
  if (count) {
    // Activation has to come before StartCount: without a number template StartCount hides this
    // box again, and activating it afterwards would leave it on screen.
    box->SetActive(true);
    // A template set on the dialog replaces the one the countdown box carries.
    if (effectCount) count->effectTimeShow = effectCount;
    count->StartCount();
  } else {
    engine::Time::SetTimeScale(1.0f);  // nothing to count with: resume at once
  }
  Modules::PlayAudioClipFree(Modules::audioButton, false);
}

void MessagePauseGame::ButtonHomeClick() {
  Modules::PlayAudioClipFree(Modules::audioButton, false);
  Modules::CheckShowAds();
  // No countdown runs on this path, so the scale goes straight back to 1.
  engine::Time::SetTimeScale(1.0f);
  TerrainController::UpdateIndexRunTerrain();
  // The saved score only ever rises here, while the coins are added regardless: with a total of
  // 900 and a run of 750, only the coins change.
  if (Modules::scorePlayer > Modules::totalScore) {
    Modules::totalScore = Modules::scorePlayer;
    Modules::SaveScore();
  }
  Modules::totalCoin += Modules::coinPlayer;
  Modules::SaveCoin();
  gameObject()->SetActive(false);
  Modules::autoTapPlay = false;
  if (PageMainGame* page = PageMainGame::Current()) page->ResetGame();
}

void MessagePauseGame::ButtonShareVideoClick() {
  if (PageMainGame* page = PageMainGame::Current()) page->UploadVideoFrom(butShareVideo.Get());
}

void MessagePauseGame::ButtonSettingClick() {
  Modules::PlayAudioClipFree(Modules::audioButton, false);
  UiControl::OpenBox(settingBox.Get());
}

void MessagePauseGame::OnLateUpdate() {
  // As the resume button, when the pause dialog is what is in front (the
  // settings opened from it close first).
  if (closing_ || engine::Time::frameCount() == openedFrame_) return;
  if (UiControl::TakeBackKey(gameObject())) ButtonCloseClick();
}
