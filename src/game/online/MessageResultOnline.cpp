/*
 * Shows the race's score, sends the run's counters to the score service and, on OKAY, adds the run
 * to the saved totals before the main screen is reset. ShowMessageBox starts the post and
 * schedules CheckPost, which reschedules itself until the exchange is over. ButtonOkayClick does
 * not wait for that exchange.
 */
#include "game/online/MessageResultOnline.h"

#include "game/base/GameAudio.h"
#include "game/base/GameHooks.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/online/PostRecord.h"
#include "game/world/TerrainController.h"

void MessageResultOnline::Declare(engine::TypeBuilder<MessageResultOnline>& t) {
  t.Field("textButton", &MessageResultOnline::textButton)
      .Field("textTitle", &MessageResultOnline::textTitle)
      .Field("textResult", &MessageResultOnline::textResult)
      .Routine("ShowMessageBox", &MessageResultOnline::ShowMessageBox)
      .Routine("ButtonOkayClick", &MessageResultOnline::ButtonOkayClick)
      .Routine("CheckPost", &MessageResultOnline::CheckPost);
}

void MessageResultOnline::UpdateLanguages() {
  UiControl::SetLocalized(textButton.Get(), "playBonusButton");
  UiControl::SetLocalized(textTitle.Get(), "captionResultOnline");
}

void MessageResultOnline::ShowMessageBox() {
  UpdateLanguages();
  // Adding 0.5 before the cast rounds to the nearest whole number: 1234.6 becomes 1235.1 and shows
  // as 1235.
  UiControl::SetText(textResult.Get(), std::to_string(static_cast<long long>(Modules::scorePlayer + 0.5f)));
  // The race's result goes to the score service now, not only with the
  // next run's post: a player who stops here still has it counted.
  if (!post_.Started()) {
    statusPost = false;
    post_ = post_record::Start(statusPost);
    if (post_.Started()) Invoke("CheckPost", Modules::requestTime);
  }
}

void MessageResultOnline::CheckPost() {
  // Step returns false while the exchange still runs. Finish comes after it, and the emptied
  // exchange lets the next ShowMessageBox post again.
  if (!post_.Step(Modules::requestTime, Modules::maxTime)) return Invoke("CheckPost", Modules::requestTime);
  post_record::Finish(post_, statusPost);
  post_ = {};
}

void MessageResultOnline::ButtonOkayClick() {
  GameAudio::PlayOnce(Modules::audioButton);
  Modules::CheckShowAds();
  TerrainController::UpdateIndexRunTerrain();
  if (Modules::scorePlayer > Modules::totalScore) {
    Modules::totalScore = Modules::scorePlayer;
    Modules::SaveScore();
  }
  Modules::totalCoin += Modules::coinPlayer;
  Modules::SaveCoin();
  // The coins are in the total now; zeroing them keeps a second click from adding them again.
  Modules::coinPlayer = 0;
  UiControl::SetActive(gameObject(), false);
  Modules::autoTapPlay = false;
  if (GameHooks::resetMainScreen) GameHooks::resetMainScreen();
}
