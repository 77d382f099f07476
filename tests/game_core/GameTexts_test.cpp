// The text table: how files of one language and files of one feature join,
// which entry wins, and the texts the table builds as it is read.
#include "game/base/GameTexts.h"

#include <gtest/gtest.h>

#include "engine/core/TypeInfo.h"
#include "game/base/AllLanguages.h"
#include "game/base/Modules.h"

namespace {

// The text table and the values in Modules are static, so both are reset on either side of a test.
// Modules matters here because reading a file copies coinBonusInvite into the texts, and one test
// changes it.
class GameTextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Modules::ResetToDefaults();
    GameTexts::Clear();
  }
  void TearDown() override {
    GameTexts::Clear();
    Modules::ResetToDefaults();
  }
};

}  // namespace

// A feature file lists a text's languages in an array, so ["Buy"] is English alone, while a
// language file gives one string for the language it names. Both kinds meet in the same field.
TEST_F(GameTextsTest, LanguageFilesJoinAndTheFullerEntryWinsOverAFeaturesEnglishOne) {
  // A feature file read before and after the language files: same outcome.
  GameTexts::LoadText(R"({"texts": {"shopButtonBuy": ["Buy"], "shopNew": ["New"]}})", "shop.json");
  // Feature file and language files now hold one language each, with different texts, and this
  // raises no error. Two feature files in that position are a conflict, as the next test shows.
  GameTexts::LoadText(R"({"language": "EN", "texts": {"shopButtonBuy": "BUY"}})", "languages/EN.json");
  GameTexts::LoadText(R"({"language": "RU", "texts": {"shopButtonBuy": "КУПИТЬ"}})", "languages/RU.json");
  EXPECT_EQ(GameTexts::Get("shopButtonBuy", 0), "BUY");
  EXPECT_EQ(GameTexts::Get("shopButtonBuy", 1), "КУПИТЬ");
  EXPECT_EQ(GameTexts::Get("shopButtonBuy", 7), "BUY");  // no Japanese yet: English shows
  // Own does not fall back to English, so an empty result is how a missing translation can be told
  // from a present one.
  EXPECT_EQ(GameTexts::Own("shopButtonBuy", 7), "");
  EXPECT_EQ(GameTexts::Get("shopNew", 1), "New");
  // Only shopButtonBuy is reported. shopNew has no rival in the language files, so its feature
  // entry simply stays in use.
  ASSERT_EQ(GameTexts::Overrides().size(), 1u);
  EXPECT_NE(GameTexts::Overrides()[0].find("shop.json (1 language) gives way to languages/*.json (2 languages)"),
            std::string::npos)
      << GameTexts::Overrides()[0];
  EXPECT_EQ(GameTexts::Get("unknownText"), "unknownText");
}

// Each case loads its files in order and expects the error to contain the given fragment, which
// names the file, the place in it or the language concerned.
TEST_F(GameTextsTest, ConflictsAndMalformedFilesNameTheFileAndTheText) {
  const struct {
    std::vector<std::pair<const char*, const char*>> files;
    const char* says;
  } cases[] = {
      {{{"a.json", R"({"texts": {"menuShop": ["SHOP", "МАГАЗИН"]}})"},
        {"b.json", R"({"texts": {"menuShop": ["STORE", "МАГАЗИН"]}})"}},
       "a.json: /texts/menuShop: also given, differently and in as many languages, by b.json"},
      {{{"XX.json", R"({"language": "XX", "texts": {}})"}}, "/language"},
      {{{"RU.json", R"({"language": "RU", "texts": {"menuShop": 5}})"}}, "/texts/menuShop"},
      {{{"RU.json", R"({"language": "RU", "texts": {"menuShop": "A"}})"},
        {"RU2.json", R"({"language": "RU", "texts": {"menuShop": "B"}})"}},
       "a second, different text for language RU"},
      {{{"f.json", R"({"texts": {"menuShop": []}})"}}, "/texts/menuShop"},
      {{{"fields.json", R"({"fields": {"menuShop": {"font": "C"}}})"}}, "/fields/menuShop/font"},
  };
  for (const auto& c : cases) {
    // Most cases use the same field, menuShop, so a row left over from one case could cause a
    // conflict in the next and hide the error being looked for.
    GameTexts::Clear();
    // Stays empty when nothing is thrown. No expected fragment is found in an empty string, so a
    // file that is wrongly accepted fails its case.
    std::string error;
    try {
      for (const auto& [name, text] : c.files) GameTexts::LoadText(text, name);
    } catch (const engine::DataError& e) {
      error = e.what();
    }
    EXPECT_NE(error.find(c.says), std::string::npos) << "got: " << error;
  }
}

TEST_F(GameTextsTest, NamesAndTheInvitationRewardAreFilledInAsTheTableIsRead) {
  Modules::coinBonusInvite = 450;
  GameTexts::LoadText(
      R"({"language": "EN", "texts": {"menuNoteInvite": "Invite <color=green>({coinBonusInvite} coins)</color>",
    "notifiTitle": "{gameName}", "heroInfoHero": ["Max", "Stella"]}})",
      "EN.json");
  // Language 10 gives one hero name against two in English. The fallback works item by item: item
  // 0 is "Max VN", item 1 is missing and comes from English as "Stella", and the count stays 2.
  GameTexts::LoadText(R"({"language": "VN", "texts": {"heroInfoHero": ["Max VN"]}})", "VN.json");
  Modules::coinBonusInvite = 900;  // the table keeps what the reward was when it was read
  EXPECT_EQ(GameTexts::Get("menuNoteInvite", 0), "Invite <color=green>(450 coins)</color>");
  EXPECT_EQ(GameTexts::Get("notifiTitle", 3), AllLanguages::gameName);
  EXPECT_EQ(GameTexts::ItemCount("heroInfoHero"), 2u);
  EXPECT_EQ(GameTexts::GetItem("heroInfoHero", 0, 10), "Max VN");
  EXPECT_EQ(GameTexts::GetItem("heroInfoHero", 1, 10), "Stella");
  // An index past the end of the list gives an empty text, not an error or the field's name.
  EXPECT_EQ(GameTexts::GetItem("heroInfoHero", 5, 0), "");
}

// The shipped table: the rows fixed for every language, read as given.
TEST_F(GameTextsTest, TheShippedTableKeepsItsFixedRows) {
  GameTexts::LoadFolder(std::string(ZEM_SOURCE_CONTENT_DIR) + "/texts");
  // Each row holds eleven texts in the order of the language index: 0 is English, 1 Russian, 7
  // Japanese and 10 Vietnamese. A new language has to keep these positions.
  const std::vector<std::pair<const char*, std::vector<std::string>>> rows = {
      {"menuOn", {"On", "Вкл", "Allumé", "Ein", "Encendido", "Ligado", "تشغيل", "オン", "켜기", "开", "Bật"}},
      {"menuOff", {"Off", "Выкл", "Éteint", "Aus", "Apagado", "Desligado", "إيقاف", "オフ", "끄기", "关", "Tắt"}},
      {"playWinXTimes",
       {"WIN ? TIMES", "ВЫИГРАТЬ ? РАЗ", "GAGNER ? FOIS", "GEWINNE ? MAL", "GANA ? VECES", "GANHE ? VEZES",
        "الفوز ? مرات", "? 回勝つ", "? 번 우승", "赢 ? 次", "THẮNG ? LẦN"}},
  };
  // Own is used instead of Get because the English fallback would hide a language that lost its
  // text.
  for (const auto& [field, texts] : rows)
    for (int l = 0; l < 11; ++l)
      EXPECT_EQ(GameTexts::Own(field, l), texts[static_cast<size_t>(l)]) << field << " " << l;
  const std::string game = AllLanguages::gameName;
  // Languages 0 to 9 share the same English wording in these fields, and each must carry it
  // itself. Language 10 has its own wording and is checked after the loop.
  for (int l = 0; l < 10; ++l) {
    EXPECT_EQ(GameTexts::Own("menuInforStart", l), "I scored");
    EXPECT_EQ(GameTexts::Own("menuInforDetail", l), game + " is a fun, addicting, endless running game.");
    EXPECT_EQ(GameTexts::Own("menuInforEnd", l), "points, in " + game + ", what about you?");
    EXPECT_EQ(GameTexts::OwnItem("otherNameItemBonus", 3, l), "HEADSTART");
  }
  EXPECT_EQ(GameTexts::Own("menuInforStart", 10), "Toi dat duoc");
  EXPECT_EQ(GameTexts::Own("menuInforEnd", 10), "diem, trong tro choi " + game + ", con ban thi sao?");
  EXPECT_EQ(GameTexts::OwnItem("otherNameItemBonus", 2, 10), "VÁN BAY");
  for (int l = 0; l < 11; ++l) {
    EXPECT_EQ(GameTexts::Own("menuTitleInvite", l), "INVITE FRIENDS");
    EXPECT_EQ(GameTexts::Own("notifiTitle", l), game);
    // The sentence around the reward may differ by language, so only the number is looked for.
    EXPECT_NE(GameTexts::Own("menuNoteInvite", l).find("300"), std::string::npos) << l;
  }
  EXPECT_TRUE(GameTexts::Overrides().empty());
  // Adding or removing a field changes this total, so the number has to be updated with the
  // shipped table.
  EXPECT_EQ(GameTexts::Fields().size(), 133u);  // 129 texts and the 4 nested ones of the table
}
