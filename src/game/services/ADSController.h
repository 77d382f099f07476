#pragma once
// The one way the game reaches the advertising network: the interstitial
// shown between runs and the rewarded video that pays keys, hoverboards or
// double coins. It keeps the state of each, loads again after a failure or a
// show, and hands the requester of a video its result: false when the video
// has loaded or failed to load, true when the viewer earned the reward. What
// the reward is, the requester decides (Modules::itemBonusViewAds).
//
// Sections: fields | requests | network events | lifecycle.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/services/AdsState.h"

namespace platform {
class AdNetwork;
}

class ADSController : public engine::Component {
  ZEM_COMPONENT(ADSController)
  static void Declare(engine::TypeBuilder<ADSController>& t);

  // ---- fields
  // The instance every caller uses: the last one created.
  static ADSController* Instance();

  // Ad unit identifiers (settings): the first two are the ones loaded.
  std::string interstitialAndroid = "house-interstitial", rewardAndroid = "house-rewarded";
  std::string interstitialIOS, rewardIOS, bannerAndroid, bannerIOS, nativeAndroid, nativeIOS;

  bool interstitialAutoShow = false;
  AdsState interstitialState = AdsState::None;
  bool rewardVideoAutoShow = false;
  AdsState rewardState = AdsState::None;
  std::function<void(bool)> callBack;

  // ---- requests
  // Preloads an interstitial, or shows it when loaded and autoShow is set.
  void RequestInterstitial(bool autoShow);
  // Shows a loaded interstitial; nothing when none is loaded.
  void ShowInterstitial();
  // Loads a rewarded video (showing it once loaded when autoShow is set);
  // `result` replaces the previous requester's.
  void RequestRewardBasedVideo(bool autoShow, std::function<void(bool)> result);
  void ShowRewardBasedVideo();

  // ---- network events
  void HandleInterstitialLoaded();
  void HandleInterstitialFailedToLoad(const std::string& why);
  void HandleInterstitialOpened();
  void HandleInterstitialClosed();
  void HandleInterstitialLeftApplication();
  void HandleRewardBasedVideoLoaded();
  void HandleRewardBasedVideoFailedToLoad(const std::string& why);
  void HandleRewardBasedVideoOpened();
  void HandleRewardBasedVideoStarted();
  void HandleRewardBasedVideoRewarded();
  void HandleRewardBasedVideoClosed();
  void HandleRewardBasedVideoLeftApplication();

  // ---- lifecycle
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  platform::AdNetwork* Network() const;
  void CallBack(bool value);
  bool interstitialCreated_ = false;
  bool rewardSubscribed_ = false;
};
