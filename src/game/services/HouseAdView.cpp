/*
 * Runs one full-screen ad at a time, from Present to a single call of its done callback. Present
 * stores the callback and fills the widgets, OnUpdate runs the countdown of a rewarded video, and
 * ButtonCloseClick hides the panel and reports the result. An ad that is replaced, or whose view
 * is destroyed while showing, reports false instead. The shown view and the frame of the last
 * close are kept per program rather than per view, so static callers can ask about them.
 */
#include "game/services/HouseAdView.h"

#include <cmath>

#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "game/base/GameAudio.h"
#include "game/base/GameTexts.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"

using platform::AdFormat;

namespace {
engine::Ref<HouseAdView>& ShownView() {
  static engine::Ref<HouseAdView> shown;
  return shown;
}

void Tint(engine::GameObject* o, const std::string& color) {
  engine::Color c;
  if (!o || !engine::ColorByName(color, c)) return;
  if (auto* img = o->GetComponent<engine::Image>()) img->color = c;
}

void SetFill(engine::GameObject* o, float fill) {
  if (auto* img = o ? o->GetComponent<engine::Image>() : nullptr) img->SetFillAmount(fill);
}
}  // namespace

void HouseAdView::Declare(engine::TypeBuilder<HouseAdView>& t) {
  t.Field("panel", &HouseAdView::panel)
      .Field("background", &HouseAdView::background)
      .Field("picture", &HouseAdView::picture)
      .Field("textAdMark", &HouseAdView::textAdMark)
      .Field("textHeadline", &HouseAdView::textHeadline)
      .Field("textBody", &HouseAdView::textBody)
      .Field("textCountdown", &HouseAdView::textCountdown)
      .Field("barProgress", &HouseAdView::barProgress)
      .Field("buttonClose", &HouseAdView::buttonClose)
      .Field("textClose", &HouseAdView::textClose);
  t.Routine("ButtonCloseClick", &HouseAdView::ButtonCloseClick);
}

HouseAdView* HouseAdView::Shown() { return ShownView().Get(); }

namespace {
// Starts at -1, which matches no frame, so TakesBackKey stays false until an ad has been closed.
int64_t closedFrame = -1;
}

// ButtonCloseClick clears the shown view at once, so code that runs later in that frame is
// answered by the frame comparison.
bool HouseAdView::TakesBackKey() { return Shown() || closedFrame == engine::Time::frameCount(); }

void HouseAdView::OnCreate() {
  UiControl::SetActive(panel.Get(), false);
  // The cast gives null when there is no network or it is of another kind; the view then goes
  // unregistered.
  if (auto* house = dynamic_cast<platform::HouseAds*>(platform::AdNetwork::Current())) house->SetPresenter(this);
}

void HouseAdView::OnDestroy() {
  // Unregisters only itself: a view created later may already have taken the presenter's place.
  if (auto* house = dynamic_cast<platform::HouseAds*>(platform::AdNetwork::Current()))
    if (house->Presenter() == this) house->SetPresenter(nullptr);
  // An ad cut off by a scene change ends unwatched.
  if (showing_ && done_) done_(false);
}

void HouseAdView::Present(const platform::HouseAdCreative& creative, AdFormat format, std::function<void(bool)> done) {
  // A second ad while one shows: the first ends unwatched.
  if (showing_ && done_) done_(false);
  done_ = std::move(done);
  format_ = format;
  showing_ = true;
  watched_ = false;
  // Only a rewarded video has a duration; any other format gets 0 and has nothing to wait for.
  seconds_ = format == AdFormat::rewardedVideo ? creative.seconds : 0.0f;
  secondsLeft_ = seconds_;
  // Remembered so that OnUpdate ignores a back key pressed in the frame that opened the ad.
  shownFrame_ = engine::Time::frameCount();
  ShownView() = this;

  Tint(background.Get(), creative.colorBottom);
  Tint(panel.Get(), creative.colorTop);
  UiControl::SetPicture(picture.Get(), creative.picture);
  UiControl::ShowPicture(picture.Get(), !creative.picture.empty());
  UiControl::SetText(textAdMark.Get(), GameTexts::Get("adMark"));
  UiControl::SetText(textHeadline.Get(), GameTexts::Get(creative.headline));
  UiControl::SetText(textBody.Get(), creative.body.empty() ? std::string() : GameTexts::Get(creative.body));
  UiControl::SetActive(barProgress.Get(), format == AdFormat::rewardedVideo);
  UiControl::SetActive(textCountdown.Get(), format == AdFormat::rewardedVideo);
  // For an interstitial this is the only call that sets the close label, since OnUpdate refreshes
  // rewarded videos alone.
  ShowCountdown();
  UiControl::SetActive(panel.Get(), true);
}

void HouseAdView::ShowCountdown() {
  if (format_ != AdFormat::rewardedVideo) {
    UiControl::SetText(textClose.Get(), GameTexts::Get("adClose"));
    return;
  }
  // With 12 of 30 seconds left the bar stands at 1 - 12/30 = 0.6. A video of no length shows a
  // full bar instead of dividing by zero.
  SetFill(barProgress.Get(), seconds_ > 0.0f ? 1.0f - secondsLeft_ / seconds_ : 1.0f);
  if (watched_) {
    UiControl::SetText(textCountdown.Get(), GameTexts::Get("adRewardEarned"));
    UiControl::SetText(textClose.Get(), GameTexts::Get("adCollect"));
  } else {
    // Rounded up, so 4.2 seconds left reads 5 and the number reaches 0 only when no time is left.
    const int whole = static_cast<int>(std::ceil(secondsLeft_));
    UiControl::SetText(textCountdown.Get(), GameTexts::Get("adRewardIn") + " " + std::to_string(whole));
    UiControl::SetText(textClose.Get(), GameTexts::Get("adSkip"));
  }
}

void HouseAdView::OnUpdate() {
  if (!showing_) return;
  if (format_ == AdFormat::rewardedVideo && !watched_) {
    // Real seconds: a video runs on even while the game is paused.
    secondsLeft_ = std::max(0.0f, secondsLeft_ - engine::Time::unscaledDeltaTime());
    // Set before ShowCountdown, so the frame that ends the video already shows the reward text.
    // From then on this block is skipped.
    if (secondsLeft_ <= 0.0f) watched_ = true;
    ShowCountdown();
  }
  if (engine::Time::frameCount() != shownFrame_ &&
      (engine::Input::GetKeyDown(engine::Key::Escape) || engine::Input::GetKeyDown(engine::Key::Back)))
    ButtonCloseClick();
}

void HouseAdView::ButtonCloseClick() {
  // A second click finds showing_ false and does nothing, so the callback runs once per ad.
  if (!showing_) return;
  GameAudio::PlayOnce(Modules::audioButton);
  showing_ = false;
  closedFrame = engine::Time::frameCount();
  UiControl::SetActive(panel.Get(), false);
  if (ShownView().Get() == this) ShownView().Reset();
  // Taken out of the member before it is called: the callback may present the next ad on this
  // view, and clearing done_ afterwards would lose that ad's callback.
  std::function<void(bool)> done = std::move(done_);
  done_ = nullptr;
  // An interstitial reports false even when closed normally; true needs a rewarded video that ran
  // to its end.
  if (done) done(format_ == AdFormat::rewardedVideo && watched_);
}
