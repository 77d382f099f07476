// What the game sends to the score service and how it reads the answers:
// the record's form, top lists with their odd lines, the device-language
// country codes, the reverse-geocoding answer and the country found at start.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/World.h"
#include "game/base/GameSettings.h"
#include "game/base/Modules.h"
#include "game/base/SaveLoadData.h"
#include "game/online/GetCountryPlayer.h"
#include "game/online/ScoreService.h"
#include "platform/Device.h"
#include "platform/PlayerData.h"
#include "platform/TempDir.h"
#include "support/LoopbackHttp.h"

namespace {

// Each test starts from the default Modules state and an empty player data folder of its own, so
// no score, name or stored country carries over from the test before. dir is declared before data,
// so data is destroyed first, while its folder still exists.
class ScoreServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Modules::ResetToDefaults();
    data = std::make_unique<platform::PlayerData>(dir.path.string());
  }
  void TearDown() override { Modules::ResetToDefaults(); }
  TempDir dir;
  std::unique_ptr<platform::PlayerData> data;
};

// Gives the value of the first field with this name. A missing field reads as "<absent>", which
// keeps it distinct from a field sent with an empty value.
std::string Field(const platform::FormFields& f, const std::string& name) {
  for (const auto& [n, v] : f)
    if (n == name) return v;
  return "<absent>";
}

}  // namespace

TEST_F(ScoreServiceTest, TheRecordSendsItsFieldsInOrderWithTheScoreRoundedHalfToEven) {
  Modules::fbName = "Ana";
  Modules::fbLinkAvatar = "";
  Modules::winNow = 2;
  Modules::loseNow = 1;
  // 1200.5 and 1201.5 are exact as floats, so they are real ties: each goes to its even neighbour,
  // 1200 and 1202. Rounding half up would send 1201 for the first.
  const struct {
    float best;
    const char* sent;
  } cases[] = {{1200.4f, "1200"}, {1200.5f, "1200"}, {1201.5f, "1202"}, {99.6f, "100"}};
  for (const auto& c : cases) {
    Modules::totalScore = c.best;
    const platform::FormFields f = score_service::PostRecordForm("0123456789abcdef0123456789abcdef");
    EXPECT_EQ(Field(f, "score"), c.sent) << c.best;
  }
  const platform::FormFields f = score_service::PostRecordForm("id");
  std::vector<std::string> names;
  for (const auto& [n, v] : f) names.push_back(n);
  EXPECT_EQ(names,
            (std::vector<std::string>{"table", "idUser", "name", "avatar", "score", "country", "win", "lose", "fail"}));
  EXPECT_EQ(Field(f, "table"), "useZembrick");
  EXPECT_EQ(Field(f, "avatar"), "Null") << "an empty avatar goes as Null";
  EXPECT_EQ(Field(f, "country"), "Null") << "no stored country goes as Null";
  // The three values joined: 2 wins, 1 loss, and the 0 that stands in fail without the test
  // setting it.
  EXPECT_EQ(Field(f, "win") + Field(f, "lose") + Field(f, "fail"), "210");
  // Stored only now, because the check above needs a player with no country yet.
  SaveLoadData::SaveData("CodeCountry", "VN", true);
  EXPECT_EQ(Field(score_service::CountryListForm(), "country"), "VN");
}

TEST(ScoreServiceAnswers, TopListsKeepTheirPositionsAndABadRecordFailsTheWholeAnswer) {
  // The same rows vector serves both parses, so the second one also shows that a failed parse
  // clears what an earlier one left.
  std::vector<score_service::TopListRow> rows;
  std::string error;
  // A closing line feed adds no row; an empty line in the middle moves the
  // following positions (and so their index and row colour).
  ASSERT_TRUE(
      score_service::ParseTopList("Ana;Null;5000\nBo;http://a/b.png;1200\n\nCy;Null;800;extra\n", rows, &error));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, "Ana");
  EXPECT_EQ(rows[1].avatar, "http://a/b.png");
  EXPECT_EQ(rows[2].position, 3);
  // The fourth field of Cy's line is ignored, and the score stays text as it came.
  EXPECT_EQ(rows[2].score, "800");

  EXPECT_FALSE(score_service::ParseTopList("Ana;Null;5000\nBo;1200\n", rows, &error));
  EXPECT_TRUE(rows.empty());
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;

  EXPECT_TRUE(score_service::IsNoList("null"));
  EXPECT_TRUE(score_service::IsNoList(""));
  // A row whose name is "Null" is still a row; only the whole answer "null" or an empty one means
  // there is no list.
  EXPECT_FALSE(score_service::IsNoList("Null;Null;0"));
  // The comparison is exact: other case or a closing line feed makes the answer a failure.
  EXPECT_TRUE(score_service::IsDone("Done"));
  EXPECT_FALSE(score_service::IsDone("done"));
  EXPECT_FALSE(score_service::IsDone("Done\n"));
}

TEST(ScoreServiceAnswers, DeviceLanguagesGiveTheServicesCountryCodes) {
  using namespace platform;
  // The codes are the service's table and do not follow from the language's name: Czech gives HK
  // and Greek gives JR. Numbers outside the table, such as 99 and -1, give the same "Null" as the
  // unknown language.
  const struct {
    int language;
    const char* code;
  } cases[] = {
      {kLangCatalan, "ES"},
      {kLangCzech, "HK"},
      {kLangGreek, "JR"},
      {kLangBulgarian, "BJ"},
      {kLangFaroese, "FU"},
      {kLangEnglish, "US"},
      {kLangBasque, "US"},
      {kLangSerboCroatian, "SP"},
      {kLangVietnamese, "VN"},
      {kLangChineseTraditional, "CN"},
      {kLangUnknown, "Null"},
      {99, "Null"},
      {-1, "Null"},
  };
  for (const auto& c : cases) EXPECT_EQ(score_service::ToCountryCode(c.language), c.code) << c.language;
}

TEST(ScoreServiceAnswers, TheGeocodingAnswerGivesTheFirstResultsCountry) {
  // The locality comes first and must be passed over. Then two components of the first result
  // claim to be a country, and a second result has another: the first match wins, and its short
  // name is taken, not the long one.
  const char* vietnam = R"(<?xml version="1.0" encoding="UTF-8"?>
<GeocodeResponse>
 <status>OK</status>
 <result>
  <type>street_address</type>
  <address_component><long_name>Hoan Kiem</long_name><short_name>Hoan Kiem</short_name><type>locality</type></address_component>
  <address_component><long_name>Viet Nam</long_name><short_name>VN</short_name><type>country</type><type>political</type></address_component>
  <address_component><long_name>Elsewhere</long_name><short_name>XX</short_name><type>country</type></address_component>
 </result>
 <result><address_component><short_name>YY</short_name><type>country</type></address_component></result>
</GeocodeResponse>)";
  EXPECT_EQ(score_service::CountryOfGeocoding(vietnam), "VN");
  // No result, a result without a country, broken XML and an empty answer all end in the same
  // empty string, so the caller has one case to handle.
  const struct {
    const char* xml;
  } none[] = {
      {"<GeocodeResponse><status>ZERO_RESULTS</status></GeocodeResponse>"},
      {"<GeocodeResponse><status>OK</status><result><address_component><short_name>Q</short_name>"
       "<type>locality</type></address_component></result></GeocodeResponse>"},
      {"not xml at all <<<"},
      {""},
  };
  for (const auto& c : none) EXPECT_EQ(score_service::CountryOfGeocoding(c.xml), "") << c.xml;
}

// ---- the player's country at start -------------------------------------------------------

namespace {

// Catalan maps to ES, which differs from the VN of the location answer, so the stored code tells
// which source set it.
class FixedLanguage : public platform::DeviceLanguage {
 public:
  int SystemLanguage() override { return platform::kLangCatalan; }
};

// A location service that has a fix only after a few seconds of starting.
class SlowLocation : public platform::DeviceLocation {
 public:
  std::optional<platform::LocationFix> LastFix() override {
    // The first two calls have no fix; the third and later ones do. The component must therefore
    // keep asking instead of giving up after one try.
    if (++asked < 3) return std::nullopt;
    return platform::LocationFix{21.0285, 105.8542};
  }
  int asked = 0;
};

}  // namespace

TEST_F(ScoreServiceTest, TheLanguageGivesTheCountryAndALocationReplacesIt) {
  FixedLanguage catalan;
  // The device keeps plain pointers to these local objects, so they are taken out again at the
  // end. The test uses only EXPECT checks, so a failed one still reaches that clean-up.
  platform::Device::SetLanguage(&catalan);
  test_support::LoopbackServer geocoding([](const std::string& request) {
    // Only the exact query is answered, with both coordinates written to six decimals: 21.0285
    // goes out as 21.028500. Anything else gets 404 and no country.
    if (request.find("GET /maps/api/geocode/xml?latlng=21.028500,105.854200&sensor=true") == std::string::npos)
      return test_support::HttpAnswer(404, "");
    return test_support::HttpAnswer(
        200,
        "<GeocodeResponse><status>OK</status><result><address_component><short_name>VN</short_name>"
        "<type>country</type></address_component></result></GeocodeResponse>");
  });
  platform::Http::SetOffline(false);
  {
    // The first world ends with this block, so its component is gone before the second world
    // starts another.
    engine::World world;
    world.CreateObject("GameData")->AddComponent<GetCountryPlayer>();
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(SaveLoadData::LoadData("CodeCountry", true), "ES") << "no location access: the language decides";
  }
  SlowLocation location;
  platform::Device::SetLocation(&location);
  // Points the geocoding address at the loopback server, so the lookup stays on this machine.
  platform::Config config =
      platform::Config::Parse("[services]\ngeocoding = \"" + geocoding.Url("") + "\"\n", "test.toml");
  GameSettings::Use(config);
  engine::World world;
  world.CreateObject("GameData")->AddComponent<GetCountryPlayer>();
  // At most 300 frames, five seconds of game time. The short real sleep gives the request time to
  // be answered, and the loop ends once VN replaces the ES stored by the first world.
  for (int i = 0; i < 60 * 5 && SaveLoadData::LoadData("CodeCountry", true) != "VN"; ++i) {
    world.Step(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(SaveLoadData::LoadData("CodeCountry", true), "VN");
  platform::Device::SetLocation(nullptr);
  platform::Device::SetLanguage(nullptr);
  GameSettings::Reset();
}
