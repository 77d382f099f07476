/*
 * Fills the house ads with a catalogue from a server and reports their impressions back to it. The
 * owner calls Fetch once to begin, then Poll regularly, which collects the answer and schedules
 * retries. Impressions arrive through the listener set in the constructor and are sent only after
 * a catalogue has been accepted.
 */
#include "platform/HouseAdServer.h"

#include <algorithm>

namespace platform {

HouseAdServer::HouseAdServer(HouseAds& ads, std::string base, std::function<bool(const HouseAdCreative&)> known)
    : ads_(ads), base_(std::move(base)), known_(std::move(known)) {
  if (!base_.empty() && base_.back() != '/') base_ += '/';
  ads_.SetImpressionListener(
      [this](const HouseAdCreative& c, AdFormat f, const std::string& unit) { Report(c, f, unit); });
}

// The listener captures this, so it must not outlive the object.
HouseAdServer::~HouseAdServer() { ads_.SetImpressionListener(nullptr); }

void HouseAdServer::Fetch() {
  sinceFailure_ = -1;
  catalogue_ = Http::Get(base_ + "ads/catalogue", 15.0);
}

void HouseAdServer::Poll() {
  // Reports are held only until done; their results are not looked at.
  reports_.erase(std::remove_if(reports_.begin(), reports_.end(), [](const auto& r) { return r->IsDone(); }),
                 reports_.end());
  // Offline a retry could only fail at once; the bundled ads play meanwhile.
  if (sinceFailure_ >= 0 && !Http::IsOffline() && ++sinceFailure_ >= retryPolls) Fetch();
  if (!catalogue_ || !catalogue_->IsDone()) return;
  const std::shared_ptr<HttpRequest> done = std::move(catalogue_);
  catalogue_.reset();
  lastError_ = done->Error();
  if (lastError_.empty()) {
    try {
      HouseAdCatalogue c = HouseAds::ParseCatalogue(done->Body(), base_ + "ads/catalogue");
      // Without a known_ filter every creative is kept.
      if (known_)
        c.creatives.erase(std::remove_if(c.creatives.begin(), c.creatives.end(),
                                         [this](const HouseAdCreative& a) { return !known_(a); }),
                          c.creatives.end());
      ads_.SetCatalogue(std::move(c));
      fetched_ = true;
      return;
    } catch (const HouseAdsError& e) {
      lastError_ = e.what();
    }
  }
  // Reached on a transfer error or a refused catalogue; the retry count starts here.
  sinceFailure_ = 0;
}

void HouseAdServer::Report(const HouseAdCreative& creative, AdFormat format, const std::string& unit) {
  // Only what the server filled is its to count.
  if (!fetched_) return;
  reports_.push_back(Http::PostForm(base_ + "ads/impression",
                                    {{"unit", unit},
                                     {"creative", creative.id},
                                     {"format", format == AdFormat::interstitial ? "interstitial" : "rewardedVideo"}},
                                    15.0));
}

}  // namespace platform
