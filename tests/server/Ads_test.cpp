// House ads on the real server: the catalogue the game fetches, impressions
// counted per creative, format and unit and kept over a restart, refusals
// that count nothing, and a server set to fill nothing.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>

#include "server/ServerProcess.h"

using namespace zem::test;

namespace {

// Every test here starts a real server process over a temporary directory and speaks to it through
// an HTTP client, so routing, form checks and storage are exercised together. Start writes a
// catalogue into that directory, launches the server and connects the client, and therefore comes
// before any request. Show then reports an impression and Counts reads the totals back as text. In
// the catalogue below, heroes takes both formats and boards only interstitial, which gives the
// refusal test a creative that lacks a format.
const char* kCatalogue = R"({
  "interstitialUnits": ["house-interstitial"], "rewardedUnits": ["house-rewarded"],
  "creatives": [
    {"id": "heroes", "formats": ["interstitial", "rewardedVideo"], "headline": "adHeroesHeadline"},
    {"id": "boards", "formats": ["interstitial"], "headline": "adBoardsHeadline", "seconds": 4}
  ]})";

class AdsTest : public ::testing::Test {
 protected:
  // Runs before each test; the expectations that Counts starts out empty rest on it.
  void SetUp() override { ServerProcess::FreshDatabase(); }
  // The fixture's members still exist at this point, so the log can be read. server_ is null if
  // the test failed before Start created it.
  void TearDown() override {
    if (HasFailure() && server_) std::cerr << "server log:\n" << server_->Log();
  }
  // A null catalogue writes no file, which leaves the server to its own set. The config text is
  // handed to the server process as it is.
  void Start(const std::string& config = "", const char* catalogue = kCatalogue) {
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before the server starts.
    if (catalogue) std::ofstream(dir_.Path() + "/house_ads.json") << catalogue;
    server_ = std::make_unique<ServerProcess>(dir_.Path(), config);
    server_->Start();
    client_ = std::make_unique<HttpClient>(server_->Port());
  }
  HttpAnswer Show(const std::string& unit, const std::string& creative, const std::string& format) {
    return client_->Post("/ads/impression", EncodeForm({{"unit", unit}, {"creative", creative}, {"format", format}}));
  }
  // One line for each counted combination, as creative;format;unit;count, or an empty body when
  // nothing has been counted.
  std::string Counts() { return client_->Get("/ads/impressions").body; }

  // Members are destroyed in reverse order, so the directory declared first outlives the client
  // and the server that use it.
  TempDir dir_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<HttpClient> client_;
};

TEST_F(AdsTest, TheCatalogueIsServedAndImpressionsAreCountedAcrossARestart) {
  Start();
  HttpAnswer cat = client_->Get("/ads/catalogue");
  ASSERT_EQ(cat.status, 200);
  EXPECT_EQ(cat.headers["content-type"], "application/json");
  const auto doc = nlohmann::json::parse(cat.body);
  EXPECT_EQ(doc["interstitialUnits"], nlohmann::json::array({"house-interstitial"}));
  // Asserted because the lines below index the second creative, and reading past the end of a
  // const JSON array is undefined.
  ASSERT_EQ(doc["creatives"].size(), 2u);
  EXPECT_EQ(doc["creatives"][1]["id"], "boards");
  EXPECT_EQ(doc["creatives"][1]["seconds"], 4);

  EXPECT_EQ(Counts(), "");
  EXPECT_EQ(Show("house-interstitial", "heroes", "interstitial").body, "Done");
  EXPECT_EQ(Show("house-interstitial", "heroes", "interstitial").body, "Done");
  EXPECT_EQ(Show("house-rewarded", "heroes", "rewardedVideo").body, "Done");
  EXPECT_EQ(Counts(), "heroes;interstitial;house-interstitial;2\nheroes;rewardedVideo;house-rewarded;1\n");
  // The database is not refreshed between Stop and the second Start, so whatever Counts lists
  // afterwards must have been stored. The client is rebuilt with the port asked for again.
  client_.reset();
  ASSERT_EQ(server_->Stop(), 0);
  server_->Start();
  client_ = std::make_unique<HttpClient>(server_->Port());
  EXPECT_EQ(Show("house-interstitial", "boards", "interstitial").body, "Done");
  // boards was counted last but is listed first, so rows do not come in order of arrival.
  EXPECT_EQ(Counts(),
            "boards;interstitial;house-interstitial;1\nheroes;interstitial;house-interstitial;2\n"
            "heroes;rewardedVideo;house-rewarded;1\n");
}

TEST_F(AdsTest, BadImpressionsAreRefusedAndCountNothing) {
  Start();
  const struct {
    const char* why;
    std::string form;
    int status;
  } cases[] = {
      {"unknown unit", EncodeForm({{"unit", "other"}, {"creative", "heroes"}, {"format", "interstitial"}}), 400},
      {"unit of the other format",
       EncodeForm({{"unit", "house-rewarded"}, {"creative", "heroes"}, {"format", "interstitial"}}), 400},
      {"unknown creative", EncodeForm({{"unit", "house-interstitial"}, {"creative", "x"}, {"format", "interstitial"}}),
       400},
      {"creative without the format",
       EncodeForm({{"unit", "house-rewarded"}, {"creative", "boards"}, {"format", "rewardedVideo"}}), 400},
      {"missing creative", EncodeForm({{"unit", "house-interstitial"}, {"format", "interstitial"}}), 400},
      {"broken encoding", "unit=%zz", 400},
  };
  for (const auto& c : cases) {
    const HttpAnswer a = client_->Post("/ads/impression", c.form);
    EXPECT_EQ(a.status, c.status) << c.why;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(a.body.rfind("Error: ", 0), 0u) << c.why << ": " << a.body;
  }
  EXPECT_EQ(client_->Get("/ads/impression").status, 405);
  EXPECT_EQ(client_->Post("/ads/catalogue", "").status, 405);
  EXPECT_EQ(client_->Get("/ads/nothing").status, 404);
  // One check at the end covers all the refusals above: a single counted one would leave a row.
  EXPECT_EQ(Counts(), "");
}

TEST_F(AdsTest, WithFillOffEveryLoadGetsNoFill) {
  Start("[ads]\nfill = false\n");
  const auto doc = nlohmann::json::parse(client_->Get("/ads/catalogue").body);
  EXPECT_EQ(doc["rewardedUnits"], nlohmann::json::array({"house-rewarded"}));
  EXPECT_TRUE(doc["creatives"].empty());
  // This same impression is accepted in the first test. With fill off the units stay listed but
  // the creatives are gone, so it is refused.
  EXPECT_EQ(Show("house-interstitial", "heroes", "interstitial").status, 400);
  EXPECT_EQ(Counts(), "");
}

TEST_F(AdsTest, TheInstalledCatalogueIsGoodAndAMalformedOneStopsTheStart) {
  Start("", nullptr);  // the server's own set
  const auto doc = nlohmann::json::parse(client_->Get("/ads/catalogue").body);
  std::set<std::string> ids;
  for (const auto& c : doc["creatives"]) ids.insert(c["id"].get<std::string>());
  // Only these ids are required; further creatives in the installed set do not fail the test.
  for (const char* id : {"heroes", "boards", "online", "shop", "daily", "boxes"}) EXPECT_TRUE(ids.count(id)) << id;
  ASSERT_EQ(server_->Stop(), 0);

  TempDir bad;
  std::ofstream(bad.Path() + "/house_ads.json")
      << R"({"interstitialUnits": ["u"], "creatives": [{"id": "a", "headline": "h", "formats": ["banner"]}]})";
  ServerProcess refused(bad.Path());
  try {
    // The bad catalogue shows up as an exception from Start; returning normally is the failure.
    // The message must hold the JSON path of the fault, with index 0 for the first creative.
    refused.Start();
    ADD_FAILURE() << "a catalogue with an unknown format was taken";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/creatives/0/formats"), std::string::npos) << e.what();
  }
}

}  // namespace
