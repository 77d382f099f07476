// The game's house ads with the real server on loopback: the fetched
// catalogue replaces the bundled one, creatives the game cannot show are left
// out, impressions reach the server's counts, a server out of reach leaves
// the bundled ads playing until a later try, and a server that fills nothing
// makes every load end in "no fill".
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "platform/HouseAdServer.h"
#include "platform/HouseAds.h"
#include "platform/Http.h"
#include "server/ServerProcess.h"

using platform::AdFormat;

namespace {

struct EndingPresenter : platform::AdPresenter {
  std::vector<std::string> shown;
  void Present(const platform::HouseAdCreative& c, AdFormat, std::function<void(bool)> done) override {
    shown.push_back(c.id);
    done(false);
  }
};

std::set<std::string> Ids(const platform::HouseAds& ads) {
  std::set<std::string> ids;
  for (const auto& c : ads.Catalogue().creatives) ids.insert(c.id);
  return ids;
}

class HouseAdServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Http::SetOffline(false);
    ads.SetCatalogue(platform::HouseAds::ReadCatalogue(std::string(ZEM_SOURCE_CONTENT_DIR) + "/ads/house_ads.json"));
    bundled = Ids(ads);
    ads.SetPresenter(&presenter);
  }
  void TearDown() override { platform::Http::SetOffline(true); }
  void StartServer(const std::string& config = "") {
    server = std::make_unique<zem::test::ServerProcess>(serverDir.Path(), config);
    server->Start();
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(server->Port()) + "/"; }
  // Frames until `done`, the network polled between them as the game does.
  bool Until(platform::HouseAdServer& s, const std::function<bool()>& done) {
    for (int frame = 0; frame < 5000 && !done(); ++frame) {
      platform::Http::Poll();
      ads.Poll();
      s.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  // Loads an ad of the format, shows it; returns what the load said.
  std::string LoadAndShow(platform::HouseAdServer& s, AdFormat format, const std::string& unit) {
    std::string answer;
    platform::AdEvents events;
    events.loaded = [&] { answer = "loaded"; };
    events.failedToLoad = [&](const std::string& why) { answer = why; };
    ads.SetEvents(format, events);
    ads.Load(format, unit);
    Until(s, [&] { return !answer.empty(); });
    if (answer == "loaded") {
      EXPECT_TRUE(ads.Show(format));
    }
    Until(s, [&] { return s.ReportsInFlight() == 0; });
    return answer;
  }
  std::string Counts() {
    zem::test::HttpClient c(server->Port());
    return c.Get("/ads/impressions").body;
  }

  platform::HouseAds ads;
  EndingPresenter presenter;
  std::set<std::string> bundled;
  zem::test::TempDir serverDir;
  std::unique_ptr<zem::test::ServerProcess> server;
};

TEST_F(HouseAdServerTest, TheServersCatalogueReplacesTheBundledOneAndCountsItsImpressions) {
  StartServer();
  platform::HouseAdServer s(ads, Base(), [](const platform::HouseAdCreative& c) { return c.id != "boxes"; });
  s.Fetch();
  ASSERT_TRUE(Until(s, [&] { return s.Fetched(); })) << s.LastError();
  const std::set<std::string> ids = Ids(ads);
  EXPECT_TRUE(ids.count("daily"));   // only the server has it
  EXPECT_FALSE(ids.count("boxes"));  // this game "cannot show" it
  for (const std::string& id : bundled) EXPECT_TRUE(ids.count(id)) << id;

  EXPECT_EQ(LoadAndShow(s, AdFormat::interstitial, "house-interstitial"), "loaded");
  EXPECT_EQ(LoadAndShow(s, AdFormat::rewardedVideo, "house-rewarded"), "loaded");
  ASSERT_EQ(presenter.shown.size(), 2u);
  const std::set<std::string> counted = {presenter.shown[0] + ";interstitial;house-interstitial;1",
                                         presenter.shown[1] + ";rewardedVideo;house-rewarded;1"};
  std::set<std::string> lines;
  std::stringstream all(Counts());
  for (std::string line; std::getline(all, line);) lines.insert(line);
  EXPECT_EQ(lines, counted);
}

TEST_F(HouseAdServerTest, OutOfReachTheBundledAdsPlayUntilALaterTryReachesTheServer) {
  StartServer();
  const std::string base = Base();
  ASSERT_EQ(server->Stop(), 0);
  platform::HouseAdServer s(ads, base);
  s.retryPolls = 50;
  s.Fetch();
  ASSERT_TRUE(Until(s, [&] { return !s.LastError().empty(); }));
  EXPECT_EQ(Ids(ads), bundled);
  EXPECT_EQ(LoadAndShow(s, AdFormat::interstitial, "house-interstitial"), "loaded");
  EXPECT_EQ(s.ReportsInFlight(), 0u);  // nothing to count for a server that filled nothing

  // The server comes back on its address.
  server = std::make_unique<zem::test::ServerProcess>(serverDir.Path());
  server->SetListen(base.substr(7, base.size() - 8));
  server->Start();
  ASSERT_TRUE(Until(s, [&] { return s.Fetched(); })) << s.LastError();
  EXPECT_TRUE(Ids(ads).count("daily"));
}

TEST_F(HouseAdServerTest, AServerThatFillsNothingMakesEveryLoadEndInNoFill) {
  StartServer("[ads]\nfill = false\n");
  platform::HouseAdServer s(ads, Base());
  s.Fetch();
  ASSERT_TRUE(Until(s, [&] { return s.Fetched(); })) << s.LastError();
  EXPECT_TRUE(ads.Catalogue().creatives.empty());
  EXPECT_NE(LoadAndShow(s, AdFormat::interstitial, "house-interstitial").find("no fill"), std::string::npos);
  EXPECT_NE(LoadAndShow(s, AdFormat::rewardedVideo, "house-rewarded").find("no fill"), std::string::npos);
  EXPECT_TRUE(presenter.shown.empty());
}

}  // namespace
