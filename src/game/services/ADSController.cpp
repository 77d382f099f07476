/*
 * Drives two kinds of ad through the same cycle: a request starts a load, a network event moves
 * the state on, and a successful show sets the state back to None so that the next request loads
 * again. Requests and events share a state and an auto-show flag per kind, and the flag decides
 * whether a finished load is shown at once. Interstitial events are attached at each load, while
 * those of the rewarded video are attached once in OnStart. Results of a rewarded video go to the
 * single stored callBack.
 */
#include "game/services/ADSController.h"

#include "engine/core/Log.h"
#include "game/base/GameSettings.h"
#include "platform/AdNetwork.h"

using platform::AdFormat;

namespace {
// The holder is a function-local static, so it is constructed on first use and does not depend on
// the initialisation order of other globals.
engine::Ref<ADSController>& Current() {
  static engine::Ref<ADSController> current;
  return current;
}
}  // namespace

void ADSController::Declare(engine::TypeBuilder<ADSController>& t) {
  t.Field("interstitialAndroid", &ADSController::interstitialAndroid)
      .Field("rewardAndroid", &ADSController::rewardAndroid)
      .Field("interstitialIOS", &ADSController::interstitialIOS)
      .Field("rewardIOS", &ADSController::rewardIOS)
      .Field("bannerAndroid", &ADSController::bannerAndroid)
      .Field("bannerIOS", &ADSController::bannerIOS)
      .Field("nativeAndroid", &ADSController::nativeAndroid)
      .Field("nativeIOS", &ADSController::nativeIOS);
}

// Null before the first controller is created and after the current one is destroyed, so callers
// have to check it.
ADSController* ADSController::Instance() { return Current().Get(); }

platform::AdNetwork* ADSController::Network() const { return platform::AdNetwork::Current(); }

// The stored step is not cleared after the call, so one requester can be called more than once,
// and an empty one is skipped.
void ADSController::CallBack(bool value) {
  // Copied: the step may ask for the next video, which replaces it.
  if (std::function<void(bool)> step = callBack) step(value);
}

// ---- requests

void ADSController::RequestInterstitial(bool autoShow) {
  platform::AdNetwork* network = Network();
  // This path returns before the flag is stored below. If the show does not succeed, the state
  // stays Loaded and a later request can try again.
  if (interstitialState == AdsState::Loaded && autoShow) {
    ShowInterstitial();
    return;
  }
  // Until the first load has been set up, interstitialCreated_ is false and the network is not
  // asked about an interstitial.
  const bool loaded = interstitialCreated_ && network && network->IsLoaded(AdFormat::interstitial);
  // A load already under way is not started twice; the call then only updates the auto-show flag.
  // A preload with false followed by a request with true is therefore shown as soon as it arrives.
  if (interstitialState != AdsState::Loading && !loaded && network) {
    // The handlers hold a Ref instead of a bare this, and each tests it first, so an event that
    // comes after the controller is gone is dropped.
    engine::Ref<ADSController> self(this);
    platform::AdEvents e;
    e.loaded = [self] {
      if (self) self.Get()->HandleInterstitialLoaded();
    };
    e.failedToLoad = [self](const std::string& why) {
      if (self) self.Get()->HandleInterstitialFailedToLoad(why);
    };
    e.opened = [self] {
      if (self) self.Get()->HandleInterstitialOpened();
    };
    e.closed = [self] {
      if (self) self.Get()->HandleInterstitialClosed();
    };
    e.leftApplication = [self] {
      if (self) self.Get()->HandleInterstitialLeftApplication();
    };
    network->SetEvents(AdFormat::interstitial, std::move(e));
    interstitialCreated_ = true;
    network->Load(AdFormat::interstitial, interstitialAndroid);
    interstitialState = AdsState::Loading;
  }
  interstitialAutoShow = autoShow;
}

void ADSController::ShowInterstitial() {
  platform::AdNetwork* network = Network();
  if (!network || !network->IsLoaded(AdFormat::interstitial)) return;
  // The flag and the state change only after Show succeeds; a refused show leaves both as they
  // were.
  if (!network->Show(AdFormat::interstitial)) return;
  interstitialAutoShow = false;
  interstitialState = AdsState::None;
}

void ADSController::RequestRewardBasedVideo(bool autoShow, std::function<void(bool)> result) {
  // Replaced before anything else, so even a video loaded for an earlier requester reports its
  // reward to the newest one.
  callBack = std::move(result);
  if (rewardState == AdsState::Loaded && autoShow) {
    ShowRewardBasedVideo();
    return;
  }
  // While a video is loading, a new request starts no second load; it only takes over the callback
  // and the auto-show flag.
  if (rewardState != AdsState::Loading) {
    if (platform::AdNetwork* network = Network()) {
      network->Load(AdFormat::rewardedVideo, rewardAndroid);
      rewardState = AdsState::Loading;
    } else {
      // No network at all is a failed load: the requester hears false now.
      rewardState = AdsState::Error;
      CallBack(false);
    }
  }
  rewardVideoAutoShow = autoShow;
}

void ADSController::ShowRewardBasedVideo() {
  platform::AdNetwork* network = Network();
  if (!network || !network->IsLoaded(AdFormat::rewardedVideo)) return;
  if (!network->Show(AdFormat::rewardedVideo)) return;
  rewardState = AdsState::None;
  rewardVideoAutoShow = false;
}

// ---- network events

void ADSController::HandleInterstitialLoaded() {
  engine::Log("ads: interstitial loaded");
  interstitialState = AdsState::Loaded;
  if (interstitialAutoShow) ShowInterstitial();
}

void ADSController::HandleInterstitialFailedToLoad(const std::string& why) {
  engine::Log("ads: interstitial failed to load: " + why);
  interstitialState = AdsState::Error;
}

void ADSController::HandleInterstitialOpened() { engine::Log("ads: interstitial opened"); }
void ADSController::HandleInterstitialClosed() { engine::Log("ads: interstitial closed"); }
void ADSController::HandleInterstitialLeftApplication() { engine::Log("ads: interstitial left the game"); }

void ADSController::HandleRewardBasedVideoLoaded() {
  engine::Log("ads: rewarded video loaded");
  rewardState = AdsState::Loaded;
  // This false means "loaded, nothing earned yet" and is not final: with auto-show the same step
  // can later hear true from the rewarded event. The state is already Loaded here, so a step that
  // requests with autoShow shows the video at once; that show clears the flag, and the line below
  // does not show it again.
  CallBack(false);
  if (rewardVideoAutoShow) ShowRewardBasedVideo();
}

void ADSController::HandleRewardBasedVideoFailedToLoad(const std::string& why) {
  engine::Log("ads: rewarded video failed to load: " + why);
  rewardState = AdsState::Error;
  CallBack(false);
}

void ADSController::HandleRewardBasedVideoOpened() { engine::Log("ads: rewarded video opened"); }
void ADSController::HandleRewardBasedVideoStarted() { engine::Log("ads: rewarded video started"); }

void ADSController::HandleRewardBasedVideoRewarded() {
  engine::Log("ads: rewarded video watched to the end");
  CallBack(true);
}

// A video closed before its end never got here through Rewarded: it pays nothing.
void ADSController::HandleRewardBasedVideoClosed() { engine::Log("ads: rewarded video closed"); }
void ADSController::HandleRewardBasedVideoLeftApplication() { engine::Log("ads: rewarded video left the game"); }

// ---- lifecycle

void ADSController::OnCreate() {
  Current() = this;
  // The unit identifiers are settings; the scene's values stand until set.
  for (const auto& [key, unit] : {std::pair<const char*, std::string*>{"ads.interstitial", &interstitialAndroid},
                                  {"ads.rewarded", &rewardAndroid}})
    if (const std::string& v = GameSettings::Get(key); !v.empty()) *unit = v;
}

void ADSController::OnStart() {
  platform::AdNetwork* network = Network();
  // The flag keeps the rewarded handlers from being attached a second time.
  if (!network || rewardSubscribed_) return;
  engine::Ref<ADSController> self(this);
  platform::AdEvents e;
  e.loaded = [self] {
    if (self) self.Get()->HandleRewardBasedVideoLoaded();
  };
  e.failedToLoad = [self](const std::string& why) {
    if (self) self.Get()->HandleRewardBasedVideoFailedToLoad(why);
  };
  e.opened = [self] {
    if (self) self.Get()->HandleRewardBasedVideoOpened();
  };
  e.started = [self] {
    if (self) self.Get()->HandleRewardBasedVideoStarted();
  };
  e.rewarded = [self] {
    if (self) self.Get()->HandleRewardBasedVideoRewarded();
  };
  e.closed = [self] {
    if (self) self.Get()->HandleRewardBasedVideoClosed();
  };
  e.leftApplication = [self] {
    if (self) self.Get()->HandleRewardBasedVideoLeftApplication();
  };
  network->SetEvents(platform::AdFormat::rewardedVideo, std::move(e));
  rewardSubscribed_ = true;
}

void ADSController::OnUpdate() {
  if (platform::AdNetwork* network = Network()) network->Poll();
}

void ADSController::OnDestroy() {
  // Only the current instance clears the holder. If a newer controller has taken over, destroying
  // the older one must not leave callers with null.
  if (Current().Get() == this) Current().Reset();
}
