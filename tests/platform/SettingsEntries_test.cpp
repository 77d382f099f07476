// Reading the whole store back: every key once, texts and integers apart,
// as a recorded run carries the player's save.
#include <gtest/gtest.h>

#include "platform/SettingsStore.h"
#include "platform/TempDir.h"

namespace {

using Entry = platform::SettingsStore::Entry;

TEST(SettingsStoreEntries, AllEntriesHoldsEveryKeyWithItsKindInKeyOrder) {
  TempDir dir;
  {
    platform::SettingsStore store(dir.File("settings.db"));
    store.SetString("SaveCoin", "120");
    store.SetInt("SaveVersionCode", 7);
    store.SetString("SaveCoinmh", "");
    store.SetInt("GetKeyDay", -2);
    store.SetString("SaveCoin", "130");  // the last write wins
    store.DeleteKey("GetKeyDay");
    store.Save();
  }
  platform::SettingsStore reopened(dir.File("settings.db"));
  const std::vector<Entry> expected = {
      {"SaveCoin", false, 0, "130"}, {"SaveCoinmh", false, 0, ""}, {"SaveVersionCode", true, 7, ""}};
  EXPECT_EQ(reopened.AllEntries(), expected);
}

TEST(SettingsStoreEntries, UnsavedWritesAreSeenBeforeTheSave) {
  platform::SettingsStore store(":memory:");
  store.SetInt("SaveKey", 3);
  ASSERT_EQ(store.AllEntries().size(), 1u);
  EXPECT_EQ(store.AllEntries()[0], (Entry{"SaveKey", true, 3, ""}));
}

}  // namespace
