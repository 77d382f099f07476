// The reward rules on their own: the mystery box's prize draw, its coin
// rounding and caps, the cooldown rewards, and cooldown stamps that a time
// zone change does not move.
#include <cstdlib>
#include <ctime>

#include "ProfileFixture.h"
#include "game/progression/MysteryBoxPrize.h"

namespace {
using Kind = MysteryBoxPrize::Kind;

// Every test on this fixture begins with the profile set up and Start() already run, so the
// balances a test depends on are set in its own body, after that.
class RewardsTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    Start();
  }
};

// Runs the body with the process in another time zone.
class InZone {
 public:
  // The old value is copied into a string before setenv runs, because the pointer from getenv may
  // no longer be valid once the variable changes. had_ records whether TZ existed at all. tzset
  // makes the C library take up the new zone at once.
  explicit InZone(const char* tz) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  // Puts TZ back as it was. A variable that did not exist is removed rather than set to an empty
  // value, since the C library treats the two differently.
  ~InZone() {
    if (had_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};
}  // namespace

// The pairs pin both ends of each band, for example 39 still gives coins and 40 already gives
// keys. The loop then runs all 100 draws, so a gap or an overlap inside a band shows up in the
// totals.
TEST(MysteryBoxPrize, DrawsSplitFortyTwentyFifteenFifteenTen) {
  const std::pair<int, Kind> cases[] = {{0, Kind::coins},         {39, Kind::coins},       {40, Kind::keys},
                                        {59, Kind::keys},         {60, Kind::hoverboards}, {74, Kind::hoverboards},
                                        {75, Kind::headStarts},   {89, Kind::headStarts},  {90, Kind::scoreBoosters},
                                        {99, Kind::scoreBoosters}};
  for (const auto& [r, kind] : cases) EXPECT_EQ(MysteryBoxPrize::KindOf(r), kind) << r;
  // Kind is used directly as the index, so its values have to stay within 0 to 4, with coins 0,
  // keys 1 and scoreBoosters 4.
  int counts[5] = {};
  for (int r = 0; r < 100; ++r) ++counts[MysteryBoxPrize::KindOf(r)];
  EXPECT_EQ(counts[0], 40);
  EXPECT_EQ(counts[1], 20);
  EXPECT_EQ(counts[2], 15);
  EXPECT_EQ(counts[3], 15);
  EXPECT_EQ(counts[4], 10);
}

// Ties go to the even hundred: 250 is 2.5 hundreds and pays 200, while 350 is 3.5 and pays 400.
// Draws of 0 and 40 would round to nothing and are lifted to 100.
TEST(MysteryBoxPrize, CoinsAreAtLeastAHundredToTheNearestHundredHalvesToEven) {
  const std::pair<int, int> cases[] = {{40, 100},  {0, 100},   {99, 100},  {149, 100}, {150, 200},
                                       {250, 200}, {251, 300}, {350, 400}, {450, 400}, {1000, 1000}};
  for (const auto& [drawn, paid] : cases) EXPECT_EQ(MysteryBoxPrize::RoundCoins(drawn), paid) << drawn;
}

TEST_F(RewardsTest, PrizesArePaidWithinTheirCapsAndSaved) {
  // Only the prize is rounded, not the balance: 350 becomes 400, and 10 + 400 gives 410.
  Modules::totalCoin = 10;
  EXPECT_EQ(MysteryBoxPrize::Pay(Kind::coins, 350), 400) << "the player is shown what was paid";
  EXPECT_EQ(Modules::totalCoin, 410);
  EXPECT_EQ(SaveLoadData::LoadData("SaveCoin", true), "410");

  const struct {
    Kind kind;
    int* balance;
    int before, amount, after;
    const char* key;
  } cases[] = {
      {Kind::headStarts, &Modules::totalHeadStart, 9, 3, 10, "SaveHeadStart"},
      {Kind::headStarts, &Modules::totalHeadStart, 2, 1, 3, "SaveHeadStart"},
      {Kind::scoreBoosters, &Modules::totalScoreBooster, 6, 2, 7, "SaveScoreBooster"},
      {Kind::hoverboards, &Modules::totalSkis, 9998, 3, 9999, "SaveSkis"},
      {Kind::keys, &Modules::totalKey, 5, 3, 8, "SaveKey"},
      // A balance already above its cap is never cut back by a prize.
      {Kind::scoreBoosters, &Modules::totalScoreBooster, 9, 1, 9, "SaveScoreBooster"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    *c.balance = c.before;
    // Pay returns the full prize even when the cap swallows part of it: 9 head starts plus 3 end
    // at 10, yet the result is 3.
    EXPECT_EQ(MysteryBoxPrize::Pay(c.kind, c.amount), c.amount);
    EXPECT_EQ(*c.balance, c.after);
    EXPECT_EQ(SaveLoadData::LoadData(c.key, true), std::to_string(c.after));
  }
  // Coins carry the bare amount in the title, other prizes the "2x" form.
  EXPECT_EQ(MysteryBoxPrize::Title(Kind::hoverboards, 2, "HOVERBOARD"), "2x HOVERBOARD");
  EXPECT_EQ(MysteryBoxPrize::Title(Kind::coins, 400, "COIN PACKAGE"), "400 COIN PACKAGE");
}

TEST_F(RewardsTest, CooldownRewardsPayWhatTheirNameSaysAndNothingElse) {
  Modules::totalKey = 0;
  Modules::totalSkis = 0;
  // Indexed by the amount received, so slot 0 stays unused. The ASSERT in the loop has to come
  // before the increment, as it keeps the index inside the array.
  int skisSeen[3] = {};
  // Two hundred rounds make it all but certain that both amounts turn up, unless one of them is
  // rare. They add 400 hoverboards at most, so the cap must lie above that for the difference to
  // show the real reward.
  for (int i = 0; i < 200; ++i) {
    const int before = Modules::totalSkis;
    Modules::itemBonusViewAds = "Skis";
    Modules::RewardKeysSkis();
    const int got = Modules::totalSkis - before;
    ASSERT_TRUE(got == 1 || got == 2) << got;
    ++skisSeen[got];
  }
  EXPECT_GT(skisSeen[1], 0);
  EXPECT_GT(skisSeen[2], 0);
  EXPECT_EQ(SaveLoadData::LoadData("SaveSkis", true), std::to_string(Modules::totalSkis));
  EXPECT_EQ(Modules::totalKey, 0);

  Modules::itemBonusViewAds = "Key";
  for (int i = 0; i < 5; ++i) Modules::RewardKeysSkis();
  EXPECT_EQ(Modules::totalKey, 5) << "(1, 2) always gives one key";
  EXPECT_EQ(SaveLoadData::LoadData("SaveKey", true), "5");

  // Starting exactly at the cap, a reward of either size must leave the balance unchanged.
  Modules::totalSkis = Modules::maxHoverboard;
  Modules::itemBonusViewAds = "Skis";
  Modules::RewardKeysSkis();
  EXPECT_EQ(Modules::totalSkis, Modules::maxHoverboard);

  const int keys = Modules::totalKey, skis = Modules::totalSkis;
  // Names are matched exactly, case included: "key" is not "Key" and pays nothing.
  for (const char* other : {"DoubleCoins", "", "key"}) {
    Modules::itemBonusViewAds = other;
    Modules::RewardKeysSkis();
  }
  EXPECT_EQ(Modules::totalKey, keys);
  EXPECT_EQ(Modules::totalSkis, skis);
}

TEST_F(RewardsTest, ACooldownStampDoesNotMoveWithTheTimeZone) {
  engine::Clock::SetFixedEpoch(1'800'000'000);
  {
    // The inner block ends this zone before the reads below, so the stamp is written in Berlin and
    // read back under each zone in turn.
    InZone zone("Europe/Berlin");
    Modules::SaveNewDateTime("GetKey");
  }
  for (const char* tz : {"UTC", "America/New_York", "Asia/Tokyo", "Europe/Berlin"}) {
    InZone zone(tz);
    EXPECT_EQ(Modules::LoadStampSeconds("GetKey"), 1'800'000'000) << tz;
  }
  // Across a daylight-saving change too: stamped before, read after.
  InZone zone("Europe/Berlin");
  // Berlin's clocks go back from 03:00 to 02:00 that night. Three hours after 01:30 the wall clock
  // shows 03:30, so a difference taken from local times would be two hours instead of three.
  const int64_t beforeChange = engine::DateTime{2026, 10, 25, 1, 30, 0}.ToEpoch();
  engine::Clock::SetFixedEpoch(beforeChange);
  Modules::SaveNewDateTime("GetSkis");
  engine::Clock::SetFixedEpoch(beforeChange + 3 * 3600);
  EXPECT_EQ(engine::Clock::NowEpoch() - Modules::LoadStampSeconds("GetSkis"), 3 * 3600);
}
