// What keeps a profile from being lost or read wrong: values out of their
// range, copies that do not verify, a launch counter at the int limit, a
// device identity that no longer opens the store, a lost or edited device-id.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>

#include "ProfileFixture.h"
#include "platform/LogCapture.h"

namespace {

// Put on Device in place of the store's own identity, it makes the next Start() take the key
// "fffff" while the files stay as they were.
struct OtherIdentity : platform::DeviceIdentity {
  std::string UniqueIdentifier() override { return "ffffff0000"; }
};

}  // namespace

TEST_F(ProfileTest, OutOfRangeValuesLoadTheirDefaultsWithALogLine) {
  // field is a function because the registry must be read after the Start() of its own row. A
  // double holds each int exactly, up to 2147483647. In "1;9;30" the 9 is refused, while the 3 in
  // "1;3;100" is accepted.
  const struct {
    const char* key;
    const char* stored;
    std::function<double()> field;
    double loaded;
    bool refused = true;
  } cases[] = {
      {"SaveCoin", "-5", [] { return Modules::totalCoin; }, 0},
      {"SaveKey", "1.5", [] { return Modules::totalKey; }, 0},
      {"SaveCoin", "99999999999", [] { return Modules::totalCoin; }, 0},
      {"SaveScore", "-350", [] { return Modules::totalScore; }, 100},
      {"SaveSensitivity", "1000", [] { return Modules::valueSensitivity; }, 60},
      {"SaveSkis", "10000", [] { return Modules::totalSkis; }, 5},
      {"SaveHeadStart", "11", [] { return Modules::totalHeadStart; }, 3},
      {"SaveLevelMagnet", "11", [] { return Modules::levelUpgradeMagnet; }, 0},
      {"SaveSetVolumeBG", "7", [] { return Modules::volumeBackground; }, 1},
      {"SaveCheckInviteFB", "5001", [] { return Modules::coinMaxInvite; }, 5000},
      {"SaveIndexRunTerrain", "-3", [] { return Modules::indexRunTerrain; }, 0},
      {"SavePointRunTerrain", "--250", [] { return Modules::pointRunTerrain; }, 0},
      {"SaveBonusWinFirst", "1;9;30", [] { return Modules::bonusWin; }, 0},
      // The edges of the ranges are values like any other.
      {"SaveCoin", "2147483647", [] { return Modules::totalCoin; }, 2147483647, false},
      {"SaveSensitivity", "100", [] { return Modules::valueSensitivity; }, 100, false},
      {"SaveLevelMagnet", "10", [] { return Modules::levelUpgradeMagnet; }, 10, false},
      {"SaveBonusWinFirst", "1;3;100", [] { return Modules::totalWin; }, 100, false},
  };
  // This first start puts the device key in place. Without it the first row's copy would be
  // written under the starting key and fail verification before its range was looked at.
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.stored);
    // Stored with a copy that verifies, as a careful edit would leave it.
    SaveLoadData::SaveData(c.key, c.stored, true);
    LogCapture log;
    Start();
    EXPECT_DOUBLE_EQ(c.field(), c.loaded);
    EXPECT_EQ(log.Count(std::string("profile: ") + c.key), c.refused ? 1 : 0) << log.All();
    SaveLoadData::DeleteVar(c.key);
  }
}

TEST_F(ProfileTest, AValueThatDoesNotVerifyIsLoggedOnceByKey) {
  Start();
  Modules::totalScore = 350.0f;
  Modules::totalCoin = 5106;
  Modules::SaveScore();
  Modules::SaveCoin();
  // The keys are saved and left undamaged, so the total of two log lines at the end also shows
  // that an intact value is not reported.
  Modules::SaveKey();
  // A flipped byte in the file, and a hand edit.
  Store().SetString("SaveScore", "351");
  // Here the other half of the pair is damaged: the value stays 5106 but its mh copy gains an "x".
  // The mismatch is enough to drop the coins to 0.
  Store().SetString("SaveCoinmh", Store().GetString("SaveCoinmh") + "x");
  Store().Save();
  LogCapture log;
  Start();
  EXPECT_FLOAT_EQ(Modules::totalScore, 100.0f);
  EXPECT_EQ(Modules::totalCoin, 0);
  EXPECT_EQ(SaveLoadData::LoadData("SaveCoin", true), "");  // read again: said already
  EXPECT_EQ(log.Count("SaveScore does not verify"), 1) << log.All();
  EXPECT_EQ(log.Count("SaveCoin does not verify"), 1) << log.All();
  EXPECT_EQ(log.Count("does not verify"), 2) << log.All();
}

TEST_F(ProfileTest, TheLaunchCounterIsClampedBeforeItIsCounted) {
  // The results fit a clamp to 0..999 followed by the plus one: -5 becomes 0 and counts as 1, 999
  // counts as 1000, and INT_MAX never reaches an addition that would overflow.
  const std::pair<int, int> cases[] = {{INT_MAX, 1000}, {1000, 1000}, {999, 1000}, {-5, 1}};
  for (const auto& [stored, counted] : cases) {
    Store().SetInt("SaveTotalUseGame", stored);
    Store().Save();
    Start();
    EXPECT_EQ(Modules::totalUseGame, counted) << stored;
    EXPECT_EQ(Store().GetInt("SaveTotalUseGame"), counted) << stored;
  }
}

TEST_F(ProfileTest, AnIdentityThatNoLongerOpensTheStoreKeepsItAsideAndSaysSo) {
  Start();
  // Kept now because the next Start() overwrites khoaBiMat, and the old copies can be decoded only
  // with this key.
  const std::string oldKey = SaveLoadData::khoaBiMat;
  Modules::totalCoin = 4242;
  Modules::SaveCoin();
  Modules::SaveScore();
  OtherIdentity other;
  platform::Device::SetIdentity(&other);
  LogCapture log;
  Start();
  // Put back before the checks, since a failed ASSERT returns at once and would leave Device
  // pointing at the dead local.
  platform::Device::SetIdentity(&data->Identity());
  EXPECT_EQ(Modules::totalCoin, 0);
  EXPECT_EQ(log.Count("does not open the profile"), 1) << log.All();
  EXPECT_EQ(log.Count("does not verify"), 0) << "one line says it all: " << log.All();
  // The suffix is the fixed clock, 2026-12-23 14:30:05, written as date and time.
  const std::string kept = dir.File("settings.db.other-identity-20261223-143005");
  ASSERT_TRUE(std::filesystem::exists(kept)) << log.All();
  EXPECT_NE(log.Count(kept), 0) << log.All();
  // The kept store holds the old profile, whole, under its old key.
  platform::SettingsStore old(kept);
  EXPECT_EQ(old.GetString("SaveCoin"), "4242");
  EXPECT_EQ(SaveLoadData::GiaiMaVigenere(old.GetString("SaveCoinmh"), oldKey), "4242");
  // The new profile is the other identity's own and opens again.
  Modules::totalCoin = 10;
  // The key is still the other identity's, because SetIdentity alone does not change it; only a
  // start does. So these coins are saved for the other identity.
  Modules::SaveCoin();
  platform::Device::SetIdentity(&other);
  Start();
  platform::Device::SetIdentity(&data->Identity());
  EXPECT_EQ(Modules::totalCoin, 10);
}

TEST_F(ProfileTest, ALostOrEditedDeviceIdKeepsTheProfile) {
  TempDir machine;
  std::ofstream(machine.File("machine-id")) << "0123456789abcdef0123456789abcdef\n";
  platform::FileDeviceIdentity::Options o;
  // The machine id comes from a file of the test, so the result does not depend on the host it
  // runs on.
  o.machineIdFiles = {machine.File("machine-id")};
  const std::string idFile = dir.File(platform::FileDeviceIdentity::kFileName);
  // Removed so that the identity below makes its id from these options and not from a file already
  // in the folder.
  std::filesystem::remove(idFile);
  auto identity = std::make_unique<platform::FileDeviceIdentity>(dir.path.string(), o);
  platform::Device::SetIdentity(identity.get());
  Start();
  Modules::totalCoin = 4242;
  Modules::SaveCoin();
  const std::string id = identity->UniqueIdentifier();

  const std::pair<const char*, std::function<void()>> cases[] = {
      {"deleted", [&] { std::filesystem::remove(idFile); }},
      {"upper-cased",
       [&] {
         std::string upper = id;
         for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         std::ofstream(idFile, std::ios::trunc) << upper << "\n";
       }},
  };
  for (const auto& [name, damage] : cases) {
    SCOPED_TRACE(name);
    damage();
    // A new object stands for a new process that finds the damaged file. The assignment destroys
    // the old identity, so Device must get the new pointer before the next Start().
    identity = std::make_unique<platform::FileDeviceIdentity>(dir.path.string(), o);
    platform::Device::SetIdentity(identity.get());
    Start();
    // The coins load only if the key came out the same, so 4242 shows that the identifier survived
    // the damage.
    EXPECT_EQ(Modules::totalCoin, 4242);
  }
  // Device must let go of identity before it is destroyed at the end of the test.
  platform::Device::SetIdentity(&data->Identity());
}
