// The one table of collectible and power-up kinds, read by the panels, the
// worn models, the durations and the profile.
#include "game/base/ItemKinds.h"

#include "ItemsFixture.h"
#include "game/base/SaveLoadData.h"

// Ties the table to the two things it depends on: the order of TypeItems, and the routine names
// registered for HeroController.
TEST_F(ItemsTest, EveryKindHasItsRowAndEveryRemovalIsARoutineOfTheHero) {
  const auto rows = ItemKinds::All();
  ASSERT_EQ(rows.size(), 20u);
  for (size_t i = 0; i < rows.size(); ++i) {
    // A row's position must equal its enum value, so a kind inserted in the enum but not at the
    // same place in the table fails here.
    EXPECT_EQ(static_cast<size_t>(rows[i].kind), i);
    // The removal is held as a name, so a misspelt one would compile; looking it up in the hero's
    // type catches that. Kinds with no removal hold null and are passed over.
    if (rows[i].removeRoutine) {
      EXPECT_NE(engine::TypeOf<HeroController>().FindRoutine(rows[i].removeRoutine), nullptr) << rows[i].removeRoutine;
    }
    // A level without its key would load and save nothing.
    EXPECT_EQ(rows[i].levelUpgrade != nullptr, rows[i].saveLevelKey != nullptr) << i;
    // A row without an upgrade level carries a negative code, a row with one a code from 0 up.
    EXPECT_EQ(rows[i].levelUpgrade != nullptr, rows[i].upgradeCode >= 0) << i;
  }
  for (int code = 0; code < 6; ++code) {
    const ItemKind* row = ItemKinds::OfUpgrade(code);
    ASSERT_NE(row, nullptr) << code;
    EXPECT_EQ(row->upgradeCode, code);
  }
  EXPECT_EQ(ItemKinds::OfUpgrade(6), nullptr);
  // Rows without an upgrade have negative codes themselves, so the lookup must refuse -1 and not
  // match one of them.
  EXPECT_EQ(ItemKinds::OfUpgrade(-1), nullptr);
}

TEST_F(ItemsTest, ClosingAPanelEndsItsPowerUpAndTakesOffItsModels) {
  Modules::itemShoeLeft = WornTemplate("WornShoeLeft");
  Modules::itemShoeRight = WornTemplate("WornShoeRight");
  Modules::itemMagnet = WornTemplate("WornMagnet");
  StartRun();
  const struct {
    TypeItems kind;
    bool* flag;
    std::vector<const char*> models;
  } rows[] = {
      {TypeItems::sneaker, &Modules::usePower, {"ShoeLeft", "ShoeRight"}},
      {TypeItems::magnet, &Modules::useMagnet, {"Magnet"}},
      {TypeItems::xpoint, &Modules::useXPoint, {}},
  };
  for (const auto& r : rows) {
    hero->RunFunctionItem(r.kind, 0.0f, false);
    Frames(1);
    ASSERT_TRUE(*r.flag) << static_cast<int>(r.kind);
    for (const char* m : r.models) EXPECT_NE(Modules::GetChildObject(hero->gameObject(), m), nullptr) << m;
    // True ends the power-up along with the panel. The removal is not checked at once but after
    // half a second of frames.
    PanelOf(r.kind)->RemovePanel(true);
    Seconds(0.5f);
    EXPECT_FALSE(*r.flag) << static_cast<int>(r.kind);
    for (const char* m : r.models) EXPECT_EQ(Modules::GetChildObject(hero->gameObject(), m), nullptr) << m;
  }
  // The xpoint row doubled the multiplier from 1; closing its panel has to bring it back to 1.
  EXPECT_EQ(Modules::xPointPlayer, 1);
  // Closed without its content, the power-up keeps running.
  hero->RunFunctionItem(TypeItems::magnet, 0.0f, false);
  Frames(1);
  PanelOf(TypeItems::magnet)->RemovePanel(false);
  Seconds(0.5f);
  EXPECT_TRUE(Modules::useMagnet);
}

TEST_F(ItemsTest, UpgradeLevelsLoadAndSaveUnderTheirRowsKeys) {
  const struct {
    int* level;
    const char* key;
    void (*save)();
  } rows[] = {
      {&Modules::levelUpgradeRocket, "SaveLevelRocket", &Modules::SaveLevelRocket},
      {&Modules::levelUpgradePower, "SaveLevelPower", &Modules::SaveLevelPower},
      {&Modules::levelUpgradeMagnet, "SaveLevelMagnet", &Modules::SaveLevelMagnet},
      {&Modules::levelUpgradeXPoint, "SaveLevelXPoint", &Modules::SaveLevelXPoint},
      {&Modules::levelUpgradeCable, "SaveLevelCable", &Modules::SaveLevelCable},
      {&Modules::levelUpgradeSkis, "SaveLevelSkis", &Modules::SaveLevelSkis},
  };
  // Each level gets its own value, 3 for the rocket up to 8 for the skis, so two rows that share
  // or swap a key show up as a wrong number.
  int value = 3;
  for (const auto& r : rows) {
    *r.level = value;
    r.save();
    EXPECT_EQ(SaveLoadData::LoadData(r.key, true), std::to_string(value)) << r.key;
    ++value;
  }
  // Wipes the levels in memory, so the values compared below can only have come from the store.
  Modules::ResetToDefaults();
  Modules::LoadDataSave();
  value = 3;
  for (const auto& r : rows) EXPECT_EQ(*r.level, value++) << r.key;
}
