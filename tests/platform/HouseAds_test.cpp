// The game's own advertisements: a catalogue read with clear errors, a fill
// only for its units, creatives in turn by how often each was shown, every
// event delivered later from Poll, and a video that pays only when watched
// to its end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/HouseAds.h"

using platform::AdFormat;
using platform::HouseAds;

namespace {
// Shows nothing; the test ends each ad as a player would.
struct HeldPresenter : platform::AdPresenter {
  std::vector<std::string> shown;
  // Present keeps the callback here instead of calling it, so an ad stays open until the test
  // calls End. It is empty while no ad is showing, and End must not be called then.
  std::function<void(bool)> done;
  void Present(const platform::HouseAdCreative& c, AdFormat, std::function<void(bool)> d) override {
    shown.push_back(c.id);
    done = std::move(d);
  }
  void End(bool watched) {
    // Moved out and cleared before the call, so that if the callback leads to another Present, the
    // new callback isn't wiped afterwards.
    auto d = std::move(done);
    done = nullptr;
    d(watched);
  }
};

// "boards" is the only creative without the video format, and "online" the only one that sets its
// seconds. The order matters too, because it settles ties between creatives shown equally often.
const char* kCatalogue = R"({
  "interstitialUnits": ["house-interstitial"], "rewardedUnits": ["house-rewarded"],
  "creatives": [
    {"id": "heroes", "formats": ["interstitial", "rewardedVideo"], "headline": "h"},
    {"id": "boards", "formats": ["interstitial"], "headline": "b"},
    {"id": "online", "formats": ["interstitial", "rewardedVideo"], "headline": "o", "seconds": 3}
  ]})";

class HouseAdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ads.SetCatalogue(HouseAds::ParseCatalogue(kCatalogue, "ads.json"));
    ads.SetPresenter(&presenter);
    // Both formats write into one list, told apart by the prefix "i:" or "v:", so a test also sees
    // an event sent to the wrong format.
    for (AdFormat f : {AdFormat::interstitial, AdFormat::rewardedVideo}) {
      const std::string p = f == AdFormat::interstitial ? "i:" : "v:";
      platform::AdEvents e;
      e.loaded = [this, p] { events.push_back(p + "loaded"); };
      e.failedToLoad = [this, p](const std::string&) { events.push_back(p + "failed"); };
      e.opened = [this, p] { events.push_back(p + "opened"); };
      e.started = [this, p] { events.push_back(p + "started"); };
      e.rewarded = [this, p] { events.push_back(p + "rewarded"); };
      e.closed = [this, p] { events.push_back(p + "closed"); };
      ads.SetEvents(f, e);
    }
  }
  // Delivers what is waiting and hands over the list. Moving it out leaves the member empty, so
  // each call returns only the events since the one before.
  std::vector<std::string> Take() {
    ads.Poll();
    return std::move(events);
  }
  HouseAds ads;
  HeldPresenter presenter;
  std::vector<std::string> events;
};
}  // namespace

TEST(HouseAdsCatalogue, MalformedFilesAreRefusedWithThePlace) {
  const struct {
    const char* json;
    const char* message;
  } cases[] = {
      {"[", "ads.json: : not valid JSON"},
      {"[]", "expected {"},
      {R"({"interstitialUnits": "x"})", "/interstitialUnits: expected a list of texts"},
      {R"({"creatives": [{"formats": ["interstitial"], "headline": "h"}]})", "/creatives/0: missing \"id\""},
      {R"({"creatives": [{"id": "a", "headline": "h"}]})", "/creatives/0: a creative needs at least one format"},
      {R"({"creatives": [{"id": "a", "headline": "h", "formats": ["banner"]}]})", "unknown format \"banner\""},
      {R"({"creatives": [{"id": "a", "headline": "h", "formats": ["interstitial"], "seconds": 0}]})",
       "/creatives/0/seconds: expected a number of seconds from 1 to 60"},
  };
  // Each message must contain the place in the JSON or the offending value, so that whoever edits
  // the catalogue can find the mistake.
  for (const auto& c : cases) {
    try {
      HouseAds::ParseCatalogue(c.json, "ads.json");
      ADD_FAILURE() << "accepted: " << c.json;
    } catch (const platform::HouseAdsError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // A file that isn't there is no error but an empty catalogue, which simply fills nothing.
  EXPECT_TRUE(HouseAds::ReadCatalogue("/nonexistent/house_ads.json").creatives.empty());
  const platform::HouseAdCatalogue shipped =
      HouseAds::ReadCatalogue(std::string(ZEM_SOURCE_CONTENT_DIR) + "/ads/house_ads.json");
  EXPECT_GE(shipped.creatives.size(), 3u) << "the game ships its heroes, boards and online race";
}

TEST_F(HouseAdsTest, ALoadFillsOnlyForItsUnitsAndAnswersLater) {
  ads.Load(AdFormat::interstitial, "somebody-else");
  EXPECT_TRUE(events.empty()) << "no answer inside the call";
  // Load accepts an unknown unit without complaint; the refusal comes as an event from the next
  // Poll.
  EXPECT_EQ(Take(), std::vector<std::string>{"i:failed"});
  EXPECT_FALSE(ads.IsLoaded(AdFormat::interstitial));
  EXPECT_FALSE(ads.Show(AdFormat::interstitial)) << "nothing loaded, nothing shown";

  ads.Load(AdFormat::interstitial, "house-interstitial");
  // Even a load that will succeed doesn't count as loaded until Poll has delivered its answer.
  EXPECT_FALSE(ads.IsLoaded(AdFormat::interstitial));
  EXPECT_EQ(Take(), std::vector<std::string>{"i:loaded"});
  EXPECT_TRUE(ads.IsLoaded(AdFormat::interstitial));

  // No catalogue at all: no fill for anyone.
  ads.SetCatalogue({});
  // Replacing the catalogue also drops the ad that was already loaded.
  EXPECT_FALSE(ads.IsLoaded(AdFormat::interstitial));
  ads.Load(AdFormat::rewardedVideo, "house-rewarded");
  EXPECT_EQ(Take(), std::vector<std::string>{"v:failed"});
}

TEST_F(HouseAdsTest, CreativesTakeTurnsAndImpressionsAreCounted) {
  std::vector<std::string> order;
  for (int i = 0; i < 6; ++i) {
    ads.Load(AdFormat::interstitial, "house-interstitial");
    Take();
    // An assertion, since End would call an empty callback if nothing had been presented.
    ASSERT_TRUE(ads.Show(AdFormat::interstitial));
    // Ended before any Poll, so both events wait together and must still come out in order. An
    // interstitial has no "started" event.
    presenter.End(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"i:opened", "i:closed"}));
  }
  EXPECT_EQ(presenter.shown, (std::vector<std::string>{"heroes", "boards", "online", "heroes", "boards", "online"}));
  // Six rounds over three creatives give two impressions each.
  EXPECT_EQ(ads.Impressions("boards"), 2);
  // The video fill skips the creative made for interstitials only.
  ads.Load(AdFormat::rewardedVideo, "house-rewarded");
  Take();
  ads.Show(AdFormat::rewardedVideo);
  // "heroes" and "online" are level and "boards" cannot play as a video, so the earlier in the
  // catalogue wins.
  EXPECT_EQ(presenter.shown.back(), "heroes");
}

TEST_F(HouseAdsTest, AVideoRewardsOnlyWhenWatchedToTheEnd) {
  for (bool watched : {false, true}) {
    SCOPED_TRACE(watched);
    // Loaded afresh in each pass, because Show uses the ad up as soon as it starts, even if the
    // player then leaves early.
    ads.Load(AdFormat::rewardedVideo, "house-rewarded");
    EXPECT_EQ(Take(), std::vector<std::string>{"v:loaded"});
    ASSERT_TRUE(ads.Show(AdFormat::rewardedVideo));
    EXPECT_FALSE(ads.IsLoaded(AdFormat::rewardedVideo)) << "a shown ad is used up";
    EXPECT_EQ(Take(), (std::vector<std::string>{"v:opened", "v:started"}));
    presenter.End(watched);
    const std::vector<std::string> end =
        watched ? std::vector<std::string>{"v:rewarded", "v:closed"} : std::vector<std::string>{"v:closed"};
    // The reward comes before the close, so a game that resumes on "closed" already knows whether
    // to pay out.
    EXPECT_EQ(Take(), end);
  }
  // Without a presenter nothing can be shown, and the ad stays loaded.
  ads.SetPresenter(nullptr);
  ads.Load(AdFormat::rewardedVideo, "house-rewarded");
  // Lets the load finish, so that the refusal below can only come from having no presenter.
  Take();
  EXPECT_FALSE(ads.Show(AdFormat::rewardedVideo));
  EXPECT_TRUE(ads.IsLoaded(AdFormat::rewardedVideo));
}
