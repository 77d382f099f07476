/*
 * Checks what a player's profile looks like after one or more launches: defaults, saved values,
 * daily renewal, language choice and refused edits. Most tests fill the Modules statics and call
 * their Save methods, or write to the store directly, then call Start() and compare. Start() wipes
 * the registry first, so what is seen afterwards came from the store or from a default. A Start()
 * also has to come before a save that should verify later, because it puts the device key in
 * place. The clock, device language and identity are set by the tests, and the statics outlive
 * each test, so they are reset.
 */
#include <gtest/gtest.h>

#include "ProfileFixture.h"
#include "game/base/AllLanguages.h"
#include "game/base/GameHooks.h"

namespace {

using platform::kLangCatalan;
using platform::kLangEnglish;
using platform::kLangJapanese;
using platform::kLangRussian;

// Lets a test choose the key that the next Start() derives: the id "ffffff0000" gives "fffff".
class FixedIdentity : public platform::DeviceIdentity {
 public:
  explicit FixedIdentity(std::string id) : id_(std::move(id)) {}
  std::string UniqueIdentifier() override { return id_; }

 private:
  std::string id_;
};

// Accepts the prefix followed by one to three digits: "Play7" and "Play123" pass, while "Play",
// "Play1234" and "Play x" do not.
bool IsNameWithNumber(const std::string& name, const std::string& prefix) {
  // rfind with position 0 can match only at the very start, which makes it a prefix test. It also
  // has to come first, so that the lengths compared after it are those of a name that has the
  // prefix.
  if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size() || name.size() > prefix.size() + 3) return false;
  return name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

}  // namespace

TEST_F(ProfileTest, FreshInstallStartsWithTheLoadDefaults) {
  Start();
  EXPECT_EQ(Modules::totalCoin, 0);
  EXPECT_EQ(Modules::totalKey, 0);
  EXPECT_EQ(Modules::totalSkis, 5);
  EXPECT_EQ(Modules::totalHeadStart, 3);
  EXPECT_EQ(Modules::totalScoreBooster, 0);
  EXPECT_FLOAT_EQ(Modules::totalScore, 100.0f);
  EXPECT_EQ(Modules::codeHeroUse, "001");
  EXPECT_EQ(Modules::codeSkisUse, "001");
  EXPECT_EQ(Modules::listHeroUnlock, (StringList{"001"}));
  for (int level : {Modules::levelUpgradeRocket, Modules::levelUpgradePower, Modules::levelUpgradeMagnet,
                    Modules::levelUpgradeXPoint, Modules::levelUpgradeCable, Modules::levelUpgradeSkis})
    EXPECT_EQ(level, 0);
  EXPECT_EQ(Modules::volumeBackground, 1);
  EXPECT_EQ(Modules::volumeAction, 1);
  EXPECT_EQ(Modules::valueSensitivity, 60);
  EXPECT_EQ(Modules::gameGuide, "YES");
  EXPECT_TRUE(Modules::newMissions);
  EXPECT_TRUE(Modules::newChallenge);
  EXPECT_EQ(Modules::coinMaxInvite, 5000);
  // The start that is running counts itself, so a fresh install shows 1 and not 0.
  EXPECT_EQ(Modules::totalUseGame, 1);
  EXPECT_EQ(Modules::fbName, "No name");
  EXPECT_TRUE(IsNameWithNumber(Modules::namePlayOnline, "Play")) << Modules::namePlayOnline;
  EXPECT_TRUE(IsNameWithNumber(Modules::nameRoomOnline, "Room")) << Modules::nameRoomOnline;
  EXPECT_EQ(Store().GetInt("SaveVersionCode"), 2);
  EXPECT_EQ(Modules::LoadOldDateTime("GetSkis"), kToday);
  EXPECT_EQ(Modules::LoadOldDateTime("GetKey"), kToday);
  // The names are not stored until the player confirms one.
  EXPECT_FALSE(Store().HasKey("NetworkNamePlay"));
  // The key is the device identifier's first five characters.
  EXPECT_EQ(SaveLoadData::khoaBiMat, data->Identity().UniqueIdentifier().substr(0, 5));
}

TEST_F(ProfileTest, EverySavedValueLoadsBackAtTheNextStart) {
  Start();
  Modules::totalScore = 1234.5f;  // stored to the nearest whole number, half to even
  Modules::totalCoin = 4321;
  Modules::totalKey = 7;
  // Zero differs from the default of 3, so this catches a load that takes a stored 0 for a missing
  // value. The volume of 0 further down does the same against its default of 1.
  Modules::totalHeadStart = 0;
  Modules::codeHeroUse = "003";
  Modules::levelUpgradeMagnet = 4;
  Modules::listHeroUnlock = {"001", "003"};
  // The empty last entry has to survive the trip through the ";" separated text, so the split must
  // keep an empty part at the end.
  Modules::listSkisUnlock = {"001", ""};
  Modules::bonusFacebook = "Yes";
  Modules::clickRate = 1;
  Modules::gameGuide = "NO";
  Modules::listCodeTerrain = "A00;B01;C02";
  Modules::dataMissionsUse = "1;2;3;4;5;6";
  Modules::namePlayOnline = "Mai";
  // These three share the one key SaveBonusWinFirst and are stored in this order, as "1;2;30".
  Modules::bonusFirst = 1, Modules::bonusWin = 2, Modules::totalWin = 30;
  Modules::volumeBackground = 0;
  Modules::valueSensitivity = 85;
  Modules::skyEffect = 2;
  Modules::SaveScore();
  Modules::SaveCoin();
  Modules::SaveKey();
  Modules::SaveHeadStart();
  Modules::SaveBodyHero();
  Modules::SaveLevelMagnet();
  Modules::SaveListHeroUnlock();
  Modules::SaveListSkisUnlock();
  Modules::SaveBonusFacebook();
  Modules::SaveRateGame();
  Modules::SaveGameGuide();
  Modules::SaveCodeRunTerrain();
  Modules::SaveDataMissions();
  Modules::SaveNetworkNamePlay();
  Modules::SaveBonusWinFirst();
  // One call stores the whole group of settings, among them the volume, the sensitivity and the
  // sky effect set above.
  Modules::SaveSettingValue();
  EXPECT_EQ(Store().GetString("SaveScore"), "1234");
  EXPECT_EQ(Store().GetString("SaveHeroUnlock"), "001;003");
  EXPECT_EQ(Store().GetString("SaveBonusWinFirst"), "1;2;30");

  // The registry is back at its defaults before the load, so the values below cannot be left over
  // from the assignments above.
  Start();
  EXPECT_FLOAT_EQ(Modules::totalScore, 1234.0f);
  EXPECT_EQ(Modules::totalCoin, 4321);
  EXPECT_EQ(Modules::totalKey, 7);
  EXPECT_EQ(Modules::totalHeadStart, 0);
  EXPECT_EQ(Modules::codeHeroUse, "003");
  EXPECT_EQ(Modules::levelUpgradeMagnet, 4);
  EXPECT_EQ(Modules::listHeroUnlock, (StringList{"001", "003"}));
  EXPECT_EQ(Modules::listSkisUnlock, (StringList{"001", ""}));
  EXPECT_EQ(Modules::bonusFacebook, "Yes");
  EXPECT_EQ(Modules::clickRate, 1);
  EXPECT_EQ(Modules::gameGuide, "NO");
  EXPECT_EQ(Modules::listCodeTerrain, "A00;B01;C02");
  EXPECT_EQ(Modules::dataMissionsUse, "1;2;3;4;5;6");
  EXPECT_EQ(Modules::namePlayOnline, "Mai");
  EXPECT_EQ(Modules::bonusFirst, 1);
  EXPECT_EQ(Modules::bonusWin, 2);
  EXPECT_EQ(Modules::totalWin, 30);
  EXPECT_EQ(Modules::volumeBackground, 0);
  EXPECT_EQ(Modules::valueSensitivity, 85);
  EXPECT_EQ(Modules::skyEffect, 0);  // written, never read back
  EXPECT_EQ(Store().GetString("SaveSkyEffect"), "2");
}

TEST_F(ProfileTest, AValueChangedByHandReadsBackAsItsDefault) {
  Start();
  Modules::totalCoin = 500;
  Modules::totalKey = 9;
  Modules::SaveCoin();
  Modules::SaveKey();
  // SetString leaves the checking copy of 500 as it was, so the new number does not match it.
  Store().SetString("SaveCoin", "999999");
  Store().Save();
  Start();
  EXPECT_EQ(Modules::totalCoin, 0);
  EXPECT_EQ(Modules::totalKey, 9);  // the rest of the profile is unaffected
}

TEST_F(ProfileTest, AProfileCarriedToAnotherDeviceReadsAsNew) {
  Start();
  Modules::totalCoin = 500;
  Modules::SaveCoin();
  FixedIdentity other("ffffff0000");
  platform::Device::SetIdentity(&other);
  Start();
  // other is a local object, so Device has to be given the fixture's identity again before the
  // test ends.
  platform::Device::SetIdentity(&data->Identity());
  // Putting the identity back does not touch the key, so the state left by the other device's
  // start can still be checked here.
  EXPECT_EQ(SaveLoadData::khoaBiMat, "fffff");
  EXPECT_EQ(Modules::totalCoin, 0);
}

TEST_F(ProfileTest, TerrainPointsAreSignedThousandths) {
  Start();
  // The stored text is the value times 1000, sign included: "-12345" loads as -12.345.
  const std::pair<const char*, float> cases[] = {{"-250", -0.25f}, {"250", 0.25f}, {"0", 0.0f}, {"-12345", -12.345f}};
  for (const auto& [text, value] : cases) {
    // Written through SaveData so that the checking copy matches; a bare SetString would be
    // refused and load the default.
    SaveLoadData::SaveData("SavePointRunTerrain", text, true);
    SaveLoadData::SaveData("SavePointHeroTerrain", text, true);
    Start();
    EXPECT_FLOAT_EQ(Modules::pointRunTerrain, value) << text;
    EXPECT_FLOAT_EQ(Modules::pointHeroTerrain, value) << text;
  }
  Modules::pointRunTerrain = -0.25f;
  // 3.0004 times 1000 is 3000.4, and the fraction is dropped, so anything finer than a thousandth
  // is lost on saving.
  Modules::pointHeroTerrain = 3.0004f;
  Modules::SavePointRunTerrain();
  Modules::SavePointHeroTerrain();
  EXPECT_EQ(Store().GetString("SavePointRunTerrain"), "-250");
  EXPECT_EQ(Store().GetString("SavePointHeroTerrain"), "3000");
}

TEST_F(ProfileTest, AnEmptyUnlockListStoresEmptyAndLoadsAsTheFirstHero) {
  Start();
  Modules::listHeroUnlock.clear();
  Modules::SaveListHeroUnlock();
  EXPECT_TRUE(Store().HasKey("SaveHeroUnlock"));
  // The fallback "x" tells the two cases apart: a missing key would answer "x", a stored empty
  // text answers "".
  EXPECT_EQ(Store().GetString("SaveHeroUnlock", "x"), "");
  Start();
  EXPECT_EQ(Modules::listHeroUnlock, (StringList{"001"}));
}

TEST_F(ProfileTest, LaunchCounterStopsAtOneThousand) {
  Start();
  Start();
  EXPECT_EQ(Modules::totalUseGame, 2);
  // Jumps to just below the limit: the next start counts 999 up to 1000, and the one after it must
  // leave 1000 alone both in memory and in the store.
  Store().SetInt("SaveTotalUseGame", 999);
  Store().Save();
  Start();
  EXPECT_EQ(Modules::totalUseGame, 1000);
  Start();
  EXPECT_EQ(Modules::totalUseGame, 1000);
  EXPECT_EQ(Store().GetInt("SaveTotalUseGame"), 1000);
}

TEST_F(ProfileTest, SameDayKeepsTheGoalsAndANewDayRenewsThem) {
  // The three times lie seconds apart on both sides of midnight, so the test tells a comparison of
  // calendar dates from one of elapsed hours.
  engine::Clock::SetFixed({2026, 12, 23, 23, 59, 50});
  Start();
  EXPECT_TRUE(Modules::newMissions);
  // Any value other than the default of 5000 would do; it shows whether a start kept the amount or
  // renewed it.
  Modules::coinMaxInvite = 1200;
  Modules::SaveCheckInviteFB();

  engine::Clock::SetFixed({2026, 12, 23, 23, 59, 59});
  Start();
  EXPECT_FALSE(Modules::newMissions);
  EXPECT_FALSE(Modules::newChallenge);
  EXPECT_EQ(Modules::coinMaxInvite, 1200);
  // Later starts do not move the cooldown stamps of the first launch.
  EXPECT_EQ(Modules::LoadOldDateTime("GetKey"), (engine::DateTime{2026, 12, 23, 23, 59, 50}));

  engine::Clock::SetFixed({2026, 12, 24, 0, 0, 1});
  Start();
  EXPECT_TRUE(Modules::newMissions);
  EXPECT_TRUE(Modules::newChallenge);
  EXPECT_EQ(Modules::coinMaxInvite, 5000);
  // The date is stored as day;month;year without padding.
  EXPECT_EQ(SaveLoadData::LoadData("SaveOldDay", true), "24;12;2026");
  // The renewed amount must reach the store too, or the next start on the same day would load 1200
  // again.
  EXPECT_EQ(SaveLoadData::LoadData("SaveCheckInviteFB", true), "5000");

  // The same day and month of another year is a new day too.
  engine::Clock::SetFixed({2027, 12, 24, 9, 0, 0});
  Start();
  EXPECT_TRUE(Modules::newMissions);
}

TEST_F(ProfileTest, ANewBuildDeletesTheSavedTerrainPositionOnce) {
  Start();
  // Shared by both halves of the test: the same saved position is dropped after a version change
  // and kept when the version is current.
  auto saveTerrain = [] {
    Modules::indexTypeTerrain = 2;
    Modules::indexRunTerrain = 5;
    Modules::pointRunTerrain = 1.5f;
    Modules::pointHeroTerrain = -0.75f;
    Modules::listCodeTerrain = "A00;A01";
    Modules::SaveIndexTypeTerrain();
    Modules::SaveIndexRunTerrain();
    Modules::SavePointRunTerrain();
    Modules::SavePointHeroTerrain();
    Modules::SaveCodeRunTerrain();
  };
  saveTerrain();
  // The first Start() stored version 2, so this sets it back to make the next start see a change
  // of build.
  Store().SetInt("SaveVersionCode", 1);  // written by an older build
  Store().Save();
  Start();
  EXPECT_EQ(Modules::indexTypeTerrain, 0);
  EXPECT_EQ(Modules::indexRunTerrain, 0);
  EXPECT_FLOAT_EQ(Modules::pointRunTerrain, 0.0f);
  EXPECT_EQ(Modules::listCodeTerrain, "");
  EXPECT_FLOAT_EQ(Modules::pointHeroTerrain, -0.75f);  // not part of the reset
  // The checking copy has a key of its own, with "mh" at the end, and must be deleted along with
  // the value.
  EXPECT_FALSE(Store().HasKey("SaveIndexTypeTerrainmh"));
  EXPECT_EQ(Store().GetInt("SaveVersionCode"), 2);

  // The start above stored version 2 again, so nothing is deleted this time and the position loads
  // back.
  saveTerrain();
  Start();
  EXPECT_EQ(Modules::indexTypeTerrain, 2);
  EXPECT_EQ(Modules::indexRunTerrain, 5);
  EXPECT_FLOAT_EQ(Modules::pointRunTerrain, 1.5f);
  EXPECT_EQ(Modules::listCodeTerrain, "A00;A01");
}

TEST_F(ProfileTest, TheDeviceLanguageIsTakenOnceWhenTheGameHasIt) {
  language.language = kLangJapanese;
  Start();
  EXPECT_EQ(Modules::indexLanguage, 7);
  // 0 means that the device is no longer asked. It is stored as well, which is why the Russian
  // device further down changes nothing.
  EXPECT_EQ(Modules::autoCheckLang, 0);
  EXPECT_EQ(SaveLoadData::LoadData("SaveCheckLanguage", true), "0");
  EXPECT_EQ(SaveLoadData::LoadData("SaveSetLanguage", true), "JP");
  // The default name comes from the texts of the chosen language, so the language must be settled
  // before the name is filled in.
  EXPECT_EQ(Modules::fbName, "名前なし");
  language.language = kLangRussian;
  Start();
  EXPECT_EQ(Modules::indexLanguage, 7);
}

TEST_F(ProfileTest, AnEnglishDeviceKeepsCheckingUntilItsLanguageIsOneOfOurs) {
  language.language = kLangEnglish;
  Start();
  EXPECT_EQ(Modules::indexLanguage, 0);
  // English is also what the game falls back to, so it does not end the check: the flag stays 1,
  // no language is stored, and the next start asks the device again.
  EXPECT_EQ(Modules::autoCheckLang, 1);
  EXPECT_FALSE(Store().HasKey("SaveSetLanguage"));
  language.language = kLangRussian;
  Start();
  EXPECT_EQ(Modules::indexLanguage, 1);
  EXPECT_EQ(Modules::autoCheckLang, 0);
  EXPECT_EQ(Modules::fbName, "Без имени");
}

TEST_F(ProfileTest, TakingTheDeviceLanguageLaterKeepsThePlayersSettings) {
  language.language = kLangEnglish;
  Start();
  Modules::volumeBackground = 0;
  Modules::valueSensitivity = 80;
  Modules::curvedWorld = 0;
  // Saved while the language check is still open, so the next start both takes the language and
  // finds these settings in the store.
  Modules::SaveSettingValue();
  language.language = kLangRussian;
  Start();
  EXPECT_EQ(Modules::indexLanguage, 1);
  EXPECT_EQ(SaveLoadData::LoadData("SaveSetLanguage", true), "RU");
  EXPECT_EQ(Modules::volumeBackground, 0);
  EXPECT_EQ(Modules::valueSensitivity, 80);
  EXPECT_EQ(Modules::curvedWorld, 0);
  // The checks above read the registry only. This further start reads what the language change
  // left in the store, and would load a volume of 1 if defaults had been written over the
  // settings.
  Start();
  EXPECT_EQ(Modules::volumeBackground, 0);
}

TEST_F(ProfileTest, TheSceneObjectHandsItsResourcesToTheRegistry) {
  engine::GameObject* resources = world.CreateObject("ListResources");
  engine::GameObject* loader = world.CreateTemplate("LoadData");
  // Set on the template, because creating the active copy already runs the start sequence, and a
  // reference given to the copy afterwards would come too late.
  loader->AddComponent<LoadDataGame>()->listResources = resources;
  world.Instantiate(loader);  // active copy: its creation runs the start sequence
  EXPECT_EQ(Modules::listResources.Get(), resources);
  // A count of 1 shows that the sequence ran for the copy alone and not for the template as well.
  EXPECT_EQ(Modules::totalUseGame, 1);
}

TEST_F(ProfileTest, StoredLanguageCodesAndTheCatalanDevice) {
  language.language = kLangCatalan;
  Start();
  EXPECT_EQ(Modules::indexLanguage, 4);  // Spanish

  // With the device check done, the stored code decides; an unknown one is English.
  SaveLoadData::SaveData("SaveSetLanguage", "KR", true);
  Start();
  EXPECT_EQ(Modules::indexLanguage, 8);
  SaveLoadData::SaveData("SaveSetLanguage", "XX", true);
  // An unknown code must end at index 0, not at the -1 that IndexOfShort gives for a code it does
  // not have.
  Start();
  EXPECT_EQ(Modules::indexLanguage, 0);
}

TEST_F(ProfileTest, NamesWithSpacesNeverVerifyAndGetANewNumber) {
  // Puts the device key in place first, so that the name below fails because of its space and not
  // because of a different key.
  Start();
  SaveLoadData::SaveData("NetworkNameRoom", "My Room", true);
  Start();
  EXPECT_TRUE(IsNameWithNumber(Modules::nameRoomOnline, "Room")) << Modules::nameRoomOnline;
}

TEST_F(ProfileTest, CooldownStampsFallBackToNowPieceByPiece) {
  // No Start() has run in this test, so there are no first launch stamps. Only the year and day
  // are stored and the rest comes from the fixed clock, which gives 2 December 2025, 14:30:05.
  Store().SetInt("GetKeyYear", 2025);
  Store().SetInt("GetKeyDay", 2);
  Store().Save();
  EXPECT_EQ(Modules::LoadOldDateTime("GetKey"),
            (engine::DateTime{2025, kToday.month, 2, kToday.hour, kToday.minute, kToday.second}));
  engine::Clock::SetFixed({2026, 1, 2, 3, 4, 5});
  Modules::SaveNewDateTime("GetKey");
  // The clock moves away again before reading, so a month, hour or minute that was not stored
  // would show up as 12, 14 or 30.
  engine::Clock::SetFixed(kToday);
  EXPECT_EQ(Modules::LoadOldDateTime("GetKey"), (engine::DateTime{2026, 1, 2, 3, 4, 5}));
}

TEST(ProfileSensitivity, OffsetMovesBothSwipeThresholds) {
  // The offset is (50 - sensitivity) / 5, rounded to the nearest whole number: 63 gives -2.6 and
  // so -3, 57 gives -1.4 and so -1. Plain integer division would turn 63 into -2.
  const std::pair<int, int> cases[] = {{60, -2}, {50, 0}, {0, 10}, {100, -10}, {63, -3}, {57, -1}};
  // 99 lies outside the offsets of -10 to 10, and no two rows expect the same offset, so a row
  // whose hook call is missing fails.
  int seen = 99;
  GameHooks::swipeThresholds = [&](int offset) { seen = offset; };
  for (const auto& [sensitivity, offset] : cases) {
    Modules::valueSensitivity = sensitivity;
    Modules::UpdateValueSensitivity();
    EXPECT_EQ(seen, offset) << sensitivity;
  }
  // The hook holds a reference to the local seen and must be cleared before the test returns.
  GameHooks::swipeThresholds = nullptr;
  Modules::ResetToDefaults();
}

TEST(AllLanguagesTable, ElevenLanguagesInTableOrder) {
  // The lists are parallel, with one index for a language in each of them, so a language added to
  // one must be added to all five.
  ASSERT_EQ(AllLanguages::listLangShort.size(), 11u);
  EXPECT_EQ(AllLanguages::listLanguage.size(), 11u);
  EXPECT_EQ(AllLanguages::listSupport.size(), 11u);
  EXPECT_EQ(AllLanguages::listFontLangA.size(), 11u);
  EXPECT_EQ(AllLanguages::listIconLang.size(), 11u);
  // The result is the position in listLangShort, and 10 is the last of the eleven. A row put in
  // the middle would shift the indexes that the language tests above expect, such as 7 for JP and
  // 8 for KR.
  EXPECT_EQ(AllLanguages::IndexOfShort("SA"), 6);
  EXPECT_EQ(AllLanguages::IndexOfShort("VN"), 10);
  EXPECT_EQ(AllLanguages::IndexOfShort("US"), -1);
}
