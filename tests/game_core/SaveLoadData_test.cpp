/*
 * Pins how saved values are scrambled and when a stored value is accepted on reading. The scramble
 * tests call MaHoaVigenere and GiaiMaVigenere directly; both work through the character table
 * banKyTu and a key, so the table's order and the key decide the stored text. The store tests go
 * through SaveData, which with scrambling on writes the plain text under the name and the
 * scrambled text under the name plus "mh". LoadData with true returns the plain text only when the
 * two copies agree, and an empty string otherwise. The store tests share the key khoaBiMat, which
 * has to be the same for saving and loading.
 */
#include "game/base/SaveLoadData.h"

#include <gtest/gtest.h>

#include <set>

#include "ProfileFixture.h"

namespace {

std::string AllTableCharacters() {
  std::string s;
  for (const std::string& c : SaveLoadData::banKyTu) s += c;
  return s;
}

}  // namespace

// A repeated character would have two positions, and unscrambling could no longer tell which was
// meant. Equal sizes for the string and the set rule that out.
TEST(SaveLoadDataScramble, TableHoldsEachCharacterOnce) {
  const std::string all = AllTableCharacters();
  ASSERT_EQ(all.size(), 67u);
  EXPECT_EQ(std::set<char>(all.begin(), all.end()).size(), 67u);
  for (char c : std::string("azAZ09;.,-/")) EXPECT_NE(all.find(c), std::string::npos) << c;
}

TEST(SaveLoadDataScramble, StoredFormIsFixed) {
  // Saves written by earlier builds must stay readable: the table order and
  // the starting key are part of the file format.
  EXPECT_EQ(SaveLoadData::kStartingKey, "k3v9q2");
  EXPECT_EQ(SaveLoadData::MaHoaVigenere("1;1;2000", "k3v9q2"), "XBBLLmdG");
  EXPECT_EQ(SaveLoadData::MaHoaVigenere("Play123", "3f9a0"), "KIZV6E2");
}

TEST(SaveLoadDataScramble, RoundTripsForEveryKeyLength) {
  const std::string texts[] = {
      "", "7", "1;1;2000", "001;003;007", AllTableCharacters(), std::string(150, 'z') + "-/.,;"};
  // Key lengths run from 1 to 67 and text lengths from 0 to 155, so keys shorter than, equal to
  // and longer than the text all occur. Each text uses table characters only, which is why the
  // length must survive.
  const std::string keys[] = {"k3v9q2", "a", "3f9a0", "0123456789abcdefghijklmnop", AllTableCharacters()};
  for (const std::string& key : keys)
    for (const std::string& text : texts) {
      const std::string scrambled = SaveLoadData::MaHoaVigenere(text, key);
      EXPECT_EQ(scrambled.size(), text.size());
      EXPECT_EQ(SaveLoadData::GiaiMaVigenere(scrambled, key), text) << "key " << key << " text " << text;
    }
}

// In the position check, "p p" is first repeated to the four characters "p pp". The space is
// skipped, the three p's give 1, 1, 1, and the last slot keeps 0, which is no shift.
TEST(SaveLoadDataScramble, KeyIsRepeatedOrCutToTheTextLength) {
  // Longer key: only its first characters count.
  EXPECT_EQ(SaveLoadData::MaHoaVigenere("7", "3f9a0"), SaveLoadData::MaHoaVigenere("7", "3"));
  EXPECT_EQ(SaveLoadData::MaHoaVigenere("12", "3f9a0"), SaveLoadData::MaHoaVigenere("12", "3f"));
  // Shorter key: repeated, then cut.
  EXPECT_EQ(SaveLoadData::MaHoaVigenere("abcdefg", "xy"), SaveLoadData::MaHoaVigenere("abcdefg", "xyxyxyx"));
  // Key characters outside the table are skipped and the rest move up; the tail stays 0.
  EXPECT_EQ(SaveLoadData::ViTriPhanTuKhoa("abcd", "p p"), (std::vector<int>{1, 1, 1, 0}));
  // An empty key shifts nothing instead of failing.
  EXPECT_EQ(SaveLoadData::MaHoaVigenere("abc", ""), "abc");
}

TEST(SaveLoadDataScramble, CharactersOutsideTheTableAreDropped) {
  // The space is not in the table, so seven characters become six and the original can't be
  // recovered.
  const std::string s = SaveLoadData::MaHoaVigenere("Ann Lee", "k3v9q2");
  EXPECT_EQ(s.size(), 6u);
  EXPECT_NE(SaveLoadData::GiaiMaVigenere(s, "k3v9q2"), "Ann Lee");
}

using SaveLoadDataStore = ProfileTest;

TEST_F(SaveLoadDataStore, ReadsBackOnlyWhatVerifies) {
  SaveLoadData::SaveData("SaveOldDay", "1;1;2000", true);
  EXPECT_EQ(SaveLoadData::LoadData("SaveOldDay", true), "1;1;2000");
  EXPECT_EQ(Store().GetString("SaveOldDaymh"), SaveLoadData::MaHoaVigenere("1;1;2000", SaveLoadData::khoaBiMat));

  // The scrambled copy loses the space and no longer matches the plain one, so a checked read
  // returns nothing although the plain entry still holds the full name.
  SaveLoadData::SaveData("NetworkNamePlay", "Ann Lee", true);
  EXPECT_EQ(SaveLoadData::LoadData("NetworkNamePlay", true), "");
  EXPECT_EQ(SaveLoadData::LoadData("NetworkNamePlay", false), "Ann Lee");

  // A saved empty string and a name never saved read the same, so a caller can't tell them apart.
  SaveLoadData::SaveData("SaveCoin", "", true);
  EXPECT_EQ(SaveLoadData::LoadData("SaveCoin", true), "");
  EXPECT_EQ(SaveLoadData::LoadData("NeverSaved", true), "");
}

TEST_F(SaveLoadDataStore, HandEditedOrHalfMissingCopiesReadAsMissing) {
  SaveLoadData::SaveData("SaveCoin", "500", true);
  const std::string scrambled = Store().GetString("SaveCoinmh");
  // Only the plain copy changes. The scrambled one still stands for 500, the two disagree, and the
  // read gives an empty string rather than either number.
  Store().SetString("SaveCoin", "99999");
  Store().Save();
  EXPECT_EQ(SaveLoadData::LoadData("SaveCoin", true), "");
  EXPECT_EQ(Store().GetString("SaveCoinmh"), scrambled);  // nothing repaired or deleted

  SaveLoadData::SaveData("SaveKey", "4", true);
  Store().DeleteKey("SaveKeymh");
  EXPECT_EQ(SaveLoadData::LoadData("SaveKey", true), "");
  // An unchecked read looks at the plain entry alone, so the missing partner doesn't matter.
  EXPECT_EQ(SaveLoadData::LoadData("SaveKey", false), "4");

  // Without scrambling the plain entry is enough.
  SaveLoadData::SaveData("Plain", "x y", false);
  EXPECT_FALSE(Store().HasKey("Plainmh"));
  EXPECT_EQ(SaveLoadData::LoadData("Plain", false), "x y");
  EXPECT_EQ(SaveLoadData::LoadData("Plain", true), "");
}

TEST_F(SaveLoadDataStore, AnotherKeyMakesEveryValueMissing) {
  SaveLoadData::SaveData("SaveCoin", "500", true);
  // Both stored copies stay as they were; only the key used for reading differs, so the scrambled
  // one no longer yields 500.
  SaveLoadData::khoaBiMat = "zzzzz";
  EXPECT_EQ(SaveLoadData::LoadData("SaveCoin", true), "");
}

TEST_F(SaveLoadDataStore, DeleteVarRemovesBothCopiesAndDeleteAllVarEverything) {
  SaveLoadData::SaveData("A", "1", true);
  SaveLoadData::SaveData("B", "2", true);
  // This entry goes straight into the store, without SaveData, to show that DeleteAllVar clears
  // those as well, whatever argument it is given.
  Store().SetInt("SaveTotalUseGame", 5);
  SaveLoadData::DeleteVar("A");
  EXPECT_FALSE(Store().HasKey("A"));
  EXPECT_FALSE(Store().HasKey("Amh"));
  EXPECT_EQ(SaveLoadData::LoadData("B", true), "2");
  SaveLoadData::DeleteAllVar("ignored");
  EXPECT_FALSE(Store().HasKey("B"));
  EXPECT_FALSE(Store().HasKey("SaveTotalUseGame"));
}
