#pragma once
// Shows the game's own advertisements full screen, over every page: the
// creative's colours, picture, headline and note, an "AD" mark and a close
// button. A rewarded video counts its seconds down on screen with a bar;
// closing it before the end forfeits the reward. It registers itself with
// the house-ad network while it exists, so its object stays active and only
// its `panel` is shown and hidden.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "platform/HouseAds.h"

class HouseAdView : public engine::Component, public platform::AdPresenter {
  ZEM_COMPONENT(HouseAdView)
  static void Declare(engine::TypeBuilder<HouseAdView>& t);

  using ObjRef = engine::Ref<engine::GameObject>;
  ObjRef panel, background, picture, textAdMark, textHeadline, textBody, textCountdown, barProgress, buttonClose,
      textClose;

  void Present(const platform::HouseAdCreative& creative, platform::AdFormat format,
               std::function<void(bool watched)> done) override;
  void ButtonCloseClick();
  bool Showing() const { return showing_; }
  // Seconds of the video still to watch (0 for an interstitial or when done).
  float SecondsLeft() const { return secondsLeft_; }
  bool Watched() const { return watched_; }
  // The view that shows an ad now, or null.
  static HouseAdView* Shown();
  // True while an ad shows and in the frame it closed: the back key that
  // closed it is not also the page's.
  static bool TakesBackKey();

  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void ShowCountdown();
  std::function<void(bool)> done_;
  platform::AdFormat format_ = platform::AdFormat::interstitial;
  float secondsLeft_ = 0.0f, seconds_ = 0.0f;
  bool showing_ = false, watched_ = false;
  int64_t shownFrame_ = -1;
};
