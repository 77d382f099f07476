#pragma once
// The game's own advertisements: full-screen creatives that promote the
// game's heroes, boards and online race, from a catalogue bundled with the
// game (data/ads/house_ads.json) so they play without a network. A server
// that serves house ads replaces the catalogue through SetCatalogue.
//
// A load fills from the catalogue when the unit is one of the format's units
// and a creative of that format exists; otherwise it fails with "no fill".
// The fill is the creative of the format shown least often so far, so the
// player sees them in turn. Showing needs a presenter, which the game's
// interface supplies; it draws the creative and reports whether a video was
// watched to its end.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/AdNetwork.h"

namespace platform {

struct HouseAdCreative {
  std::string id;
  std::vector<AdFormat> formats;
  std::string headline, body;  // text names, shown in the player's language
  std::string picture;         // picture name
  std::string colorTop = "#1f3a5f", colorBottom = "#0b1a2e";
  float seconds = 5.0f;  // a video's length; an interstitial can be closed at once
};

struct HouseAdCatalogue {
  std::vector<std::string> interstitialUnits, rewardedUnits;
  std::vector<HouseAdCreative> creatives;
};

class AdPresenter {
 public:
  virtual ~AdPresenter() = default;
  // Shows the creative full screen; `done` gets whether a video ran to its end
  // (always false for an interstitial).
  virtual void Present(const HouseAdCreative& creative, AdFormat format, std::function<void(bool watched)> done) = 0;
};

// A malformed catalogue: the file, the place in it (a JSON pointer) and why.
struct HouseAdsError : std::runtime_error {
  HouseAdsError(std::string f, std::string w, const std::string& why)
      : std::runtime_error(f + ": " + w + ": " + why), file(std::move(f)), where(std::move(w)), reason(why) {}
  std::string file, where, reason;
};

class HouseAds : public AdNetwork {
 public:
  // The catalogue file; throws HouseAdsError when it is malformed. A missing
  // file is an empty catalogue: every load then fails with no fill.
  static HouseAdCatalogue ReadCatalogue(const std::string& path);
  static HouseAdCatalogue ParseCatalogue(const std::string& json, const std::string& fileName);

  void SetCatalogue(HouseAdCatalogue catalogue);
  const HouseAdCatalogue& Catalogue() const { return catalogue_; }
  // The interface that shows creatives; null: nothing can be shown.
  void SetPresenter(AdPresenter* presenter) { presenter_ = presenter; }
  AdPresenter* Presenter() const { return presenter_; }
  // How often a creative was shown.
  int Impressions(const std::string& creativeId) const;
  // Told of every showing, with the unit that was filled: the server counts them.
  using ImpressionListener = std::function<void(const HouseAdCreative&, AdFormat, const std::string& unit)>;
  void SetImpressionListener(ImpressionListener listener) { impressionListener_ = std::move(listener); }

  void Load(AdFormat format, const std::string& unitId) override;
  bool IsLoaded(AdFormat format) const override;
  bool Show(AdFormat format) override;
  void SetEvents(AdFormat format, AdEvents events) override;
  void Poll() override;

 private:
  struct Slot {
    AdEvents events;
    int loaded = -1;   // index of the filled creative
    std::string unit;  // the unit it filled
    bool showing = false;
  };
  Slot& SlotOf(AdFormat f) { return f == AdFormat::interstitial ? interstitial_ : rewarded_; }
  const Slot& SlotOf(AdFormat f) const { return f == AdFormat::interstitial ? interstitial_ : rewarded_; }
  void Queue(std::function<void()> event) { due_.push_back(std::move(event)); }
  int PickFill(AdFormat format, const std::string& unitId) const;

  HouseAdCatalogue catalogue_;
  AdPresenter* presenter_ = nullptr;
  // Expires with the network; callbacks handed out check it first.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  Slot interstitial_, rewarded_;
  std::map<std::string, int> impressions_;
  ImpressionListener impressionListener_;
  std::deque<std::function<void()>> due_;
};

}  // namespace platform
