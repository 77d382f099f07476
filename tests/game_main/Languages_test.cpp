// The language list dialog over the running home screen: what it lists, and
// a choice switching every shown label and the saved settings at once.
#include <gtest/gtest.h>

#include "MainFixture.h"
#include "game/base/AllLanguages.h"
#include "game/base/SaveLoadData.h"
#include "game/screens/MessageListLanguage.h"

namespace {

class LanguagesTest : public MainGameTest {
 protected:
  static constexpr const char* kBox = "Dialogs/ListLanguageBox";
  static constexpr const char* kList = "Dialogs/ListLanguageBox/Frame/ContentList";
  // Opened as the settings dialog's language button opens it.
  void OpenList() {
    engine::GameObject* box = world.Find(kBox);
    UiControl::OpenBox(box);
    box->GetComponent<MessageListLanguage>()->StartShowMessage();
    Frames(2);
  }
  std::vector<engine::GameObject*> Entries() const {
    std::vector<engine::GameObject*> out;
    for (engine::Transform* t : world.Find(kList)->transform().children()) out.push_back(t->gameObject());
    return out;
  }
  // The entries share one name, so they are tapped by where they are.
  void TapObject(engine::GameObject* o) {
    engine::Canvas* canvas = o->GetComponentInParent<engine::Canvas>();
    canvas->Rebuild();
    Tap(canvas->ScreenRectOf(o).center());
  }
  const engine::Text* Label(const std::string& path) const { return world.Find(path)->GetComponent<engine::Text>(); }
};

}  // namespace

TEST_F(LanguagesTest, TheListShowsEachLanguageOnceInItsOwnFontAndFlagEvenWhenOpenedTwice) {
  StartToHome();
  OpenList();
  OpenList();
  const std::vector<engine::GameObject*> entries = Entries();
  ASSERT_EQ(entries.size(), AllLanguages::listLanguage.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto* name = Modules::GetChildObject(entries[i], "Name")->GetComponent<engine::Text>();
    EXPECT_EQ(name->text, AllLanguages::listLanguage[i]);
    EXPECT_EQ(name->font, AllLanguages::listLangShort[i] + "-A");  // its own language, not the current one
    const auto* flag = Modules::GetChildObject(entries[i], "Avatar")->GetComponent<engine::Image>();
    EXPECT_EQ(flag->sprite, AllLanguages::listIconLang[i]);
  }
  EXPECT_EQ(Label("Dialogs/ListLanguageBox/Frame/TextTitle")->text, "LANGUAGE");
  Key(engine::Key::Escape);
  Frames(2);
  EXPECT_FALSE(Shown(kBox));
}

TEST_F(LanguagesTest, ChoosingKoreanSwitchesTheHomeScreenAtOnceAndIsSavedWithTheSettings) {
  StartToHome();
  OpenList();
  TapOn(std::string(kList) + "/Item(Clone)");  // the first copy stands for Russian
  Frames(2);
  EXPECT_EQ(Modules::indexLanguage, 1);
  EXPECT_EQ(TextAt("MainGame/UI/UIMenu/TapToPlay/TextTapToPlay"), "Нажми и играй");

  OpenList();
  engine::GameObject* korean = Entries()[8];
  EXPECT_EQ(UiControl::GetText(Modules::GetChildObject(korean, "Name")), "한국어");
  TapObject(korean);
  Frames(2);
  EXPECT_FALSE(Shown(kBox));
  EXPECT_EQ(Modules::indexLanguage, 8);
  EXPECT_EQ(engine::Text::currentLanguage, 8);
  EXPECT_EQ(SaveLoadData::LoadData("SaveSetLanguage", true), "KR");
  const engine::Text* tap = Label("MainGame/UI/UIMenu/TapToPlay/TextTapToPlay");
  EXPECT_EQ(tap->text, "탭하여 시작");
  EXPECT_EQ(tap->font, "KR-A");
  EXPECT_EQ(TextAt("MainGame/UI/UIMenu/TextNoteGetFree"), "무료 열쇠, 호버보드 받기");
  EXPECT_EQ(Label("MainGame/UI/UIMenu/TextNoteGetFree")->font, "KR-B");
  // Labels whose text is fixed in the scene follow too.
  EXPECT_EQ(TextAt("MainGame/UI/UIMenu/ButtonRate/ButtonRateLabel"), "평가하기");
  // The entry of the language in use stands out when the list opens again.
  OpenList();
  const auto* list = world.Find(kBox)->GetComponent<MessageListLanguage>();
  EXPECT_EQ(Entries()[8]->GetComponent<engine::Image>()->color, list->colorCurrent);
  EXPECT_EQ(Entries()[0]->GetComponent<engine::Image>()->color, list->colorEntry);
}

TEST_F(LanguagesTest, FromTheSettingsDialogTheListOpensFilledAndAChoiceRefreshesTheSettingsAtOnce) {
  StartToHome();
  TapOn("MainGame/UI/UIMenu/ButtonSetting");
  Frames(15);
  TapOn("Dialogs/MesSetting/Frame/RowLanguage/Value");
  Frames(15);
  ASSERT_TRUE(Shown(kBox));
  ASSERT_EQ(Entries().size(), AllLanguages::listLanguage.size());
  TapObject(Entries()[7]);  // 日本語
  Frames(15);
  EXPECT_FALSE(Shown(kBox));
  EXPECT_TRUE(Shown("Dialogs/MesSetting"));
  EXPECT_EQ(TextAt("Dialogs/MesSetting/Frame/TextTitle"), "設定");
  EXPECT_EQ(TextAt("Dialogs/MesSetting/Frame/RowLanguage/TextLanguage"), "言語");
  EXPECT_EQ(TextAt("MainGame/UI/UIMenu/TapToPlay/TextTapToPlay"), "タップしてスタート");
  // The back key closes the list before the settings behind it.
  TapOn("Dialogs/MesSetting/Frame/RowLanguage/Value");
  Frames(15);
  Key(engine::Key::Escape);
  Frames(15);
  EXPECT_FALSE(Shown(kBox));
  EXPECT_TRUE(Shown("Dialogs/MesSetting"));
}
