#include "game/screens/PlaceholderScreen.h"

#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "game/base/GameAudio.h"
#include "game/base/GameTexts.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/screens/PageMainGame.h"

void PlaceholderScreen::ButtonCloseClick() {
  GameAudio::PlayOnce(Modules::audioButton);
  if (resumeTime) engine::Time::SetTimeScale(1.0f);
  if (!isPage) {
    UiControl::CloseBox(gameObject());
    return;
  }
  gameObject()->SetActive(false);
  if (PageMainGame* page = PageMainGame::Current()) page->ResetGame();
}

void PlaceholderScreen::OnEnable() {
  openedFrame_ = engine::Time::frameCount();
  if (!title.empty()) UiControl::SetLocalized(titleLabel.Get(), title);
}

void PlaceholderScreen::OnLateUpdate() {
  // The back key closes what is in front, as the real dialogs do; late in the
  // frame, so the main screen has already seen that a dialog was open, and
  // not in the frame whose back key opened it, and only the dialog in front.
  if (isPage || engine::Time::frameCount() == openedFrame_) return;
  if (UiControl::TakeBackKey(gameObject())) ButtonCloseClick();
}
