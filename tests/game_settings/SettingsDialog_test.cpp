// The settings dialog as a player uses it: every control's value cycle, the
// save of each change (a reload shows the same), the slider, the language
// list, the back key, the privacy page and quitting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SoundLog.h"
#include "engine/app/AppLoop.h"
#include "engine/sound/AudioSource.h"
#include "game/base/GameSettings.h"
#include "game/presentation/MessageSetting.h"
#include "game_main/MainFixture.h"
#include "platform/SettingsStore.h"
#include "platform/WebBrowser.h"
#include "support/RecordingBrowser.h"

namespace {

constexpr const char* kBox = "Dialogs/MesSetting";
const std::string kIn = std::string(kBox) + "/Frame/";

class SettingsTest : public MainGameTest {
 protected:
  void OpenSettings() {
    TapOn("MainGame/UI/UIMenu/ButtonSetting");
    ASSERT_TRUE(Shown(kBox));
    Frames(15);  // the open clip
  }
  // Closes and lets the close clip end.
  void CloseSettings() {
    TapOn(kIn + "ButtonClose");
    EXPECT_TRUE(Shown(kBox)) << "the dialog shrinks away before it goes";
    Frames(15);
    EXPECT_FALSE(Shown(kBox));
  }
  engine::Slider* Slider() { return world.Find(kIn + "RowSensitivity/Slider")->GetComponent<engine::Slider>(); }
  RecordingBrowser browser;
};

TEST_F(SettingsTest, EveryControlCyclesItsValueShowsItAndSavesIt) {
  StartToHome();
  OpenSettings();
  EXPECT_EQ(TextAt(kIn + "TextTitle"), "SETTINGS");
  EXPECT_EQ(TextAt(kIn + "RowCompetitor/TextCompetitor"), "COMPETITOR\n(Need to reset)");
  EXPECT_EQ(TextAt(kIn + "RowLanguage/Value/ValueLanguage"), "EN");
  EXPECT_EQ(TextAt(kIn + "RowSky/Value/ValueSkyEffect"), "Off");

  const struct {
    const char* row;
    const char* value;
    const int* setting;
    std::vector<std::pair<int, const char*>> presses;  // value and text after each press
  } controls[] = {
      {"RowMusic", "ValueVolumeBG", &Modules::volumeBackground, {{0, "Off"}, {1, "On"}}},
      {"RowSound", "ValueVolumeAT", &Modules::volumeAction, {{0, "Off"}, {1, "On"}}},
      {"RowEffects", "ValueReducedEffect", &Modules::reducedEffect, {{2, "Low"}, {1, "Medium"}, {0, "High"}}},
      {"RowCompetitor", "ValueCountryEnemy", &Modules::countryEnemy, {{0, "Friend"}, {1, "Country"}}},
      {"RowCurvedWorld", "ValueCurvedWorld", &Modules::curvedWorld, {{0, "Off"}, {1, "On"}}},
  };
  for (const auto& c : controls) {
    SCOPED_TRACE(c.row);
    for (const auto& [value, text] : c.presses) {
      TapOn(kIn + c.row + "/Value");
      EXPECT_EQ(*c.setting, value);
      EXPECT_EQ(TextAt(kIn + c.row + "/Value/" + c.value), text);
    }
  }
  // The curved world follows its switch at once.
  TapOn(kIn + "RowCurvedWorld/Value");
  EXPECT_FALSE(Shown("Environment/CurvedWorld"));

  // Leave one value of each away from its default, then read the store
  // back as a new start does.
  TapOn(kIn + "RowMusic/Value");
  TapOn(kIn + "RowEffects/Value");
  TapOn(kIn + "RowCompetitor/Value");
  Slider()->SetValue(0.25f);
  CloseSettings();
  Modules::ResetToDefaults();
  Modules::LoadDataSave();
  EXPECT_EQ(Modules::volumeBackground, 0);
  EXPECT_EQ(Modules::volumeAction, 1);
  EXPECT_EQ(Modules::reducedEffect, 2);
  EXPECT_EQ(Modules::countryEnemy, 0);
  EXPECT_EQ(Modules::curvedWorld, 0);
  EXPECT_EQ(Modules::valueSensitivity, 25);
  OpenSettings();
  EXPECT_EQ(TextAt(kIn + "RowMusic/Value/ValueVolumeBG"), "Off");
  EXPECT_EQ(TextAt(kIn + "RowEffects/Value/ValueReducedEffect"), "Low");
  EXPECT_EQ(TextAt(kIn + "RowCompetitor/Value/ValueCountryEnemy"), "Friend");
  EXPECT_EQ(TextAt(kIn + "RowCurvedWorld/Value/ValueCurvedWorld"), "Off");
  EXPECT_FLOAT_EQ(Slider()->value, 0.25f);
  EXPECT_EQ(Modules::valueSensitivity, 25) << "opening the dialog changes nothing";
}

TEST_F(SettingsTest, TheSliderStoresItsPositionTimesAHundredRoundedHalfToEven) {
  StartToHome();
  OpenSettings();
  const struct {
    float position;
    int stored;
  } cases[] = {{0.604f, 60}, {0.625f, 62}, {0.375f, 38}, {0.0f, 0}, {1.0f, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    Slider()->SetValue(c.position);
    EXPECT_EQ(Modules::valueSensitivity, c.stored);
    // The swipe thresholds follow at once: 2 px less per 10 points more.
    EXPECT_EQ(Page()->minSwipeDistX, Page()->originSwipeDistX + static_cast<float>(Modules::SensitivityOffset()));
  }
  // A finger on the slider's track moves it, and the swipe thresholds follow.
  engine::Canvas* canvas = world.Find(kBox)->GetComponentInParent<engine::Canvas>();
  canvas->Rebuild();
  const engine::UiRect r = canvas->ScreenRectOf(world.Find(kIn + "RowSensitivity/Slider"));
  Tap({r.min.x + r.size.x * 0.9f, r.center().y});
  EXPECT_NEAR(Modules::valueSensitivity, 90, 3);
  const int dragged = Modules::valueSensitivity;
  Modules::valueSensitivity = 0;
  Modules::LoadDataSave();
  EXPECT_EQ(Modules::valueSensitivity, dragged) << "saved as it moved";
}

TEST_F(SettingsTest, MusicSwitchRestartsTheLoopAndSoundSwitchIsHeardOnlyWhenTurnedOn) {
  StartToHome();
  OpenSettings();
  SoundLog log;
  auto* music = world.Find("CameraRig/Main Camera")->GetComponent<engine::AudioSource>();
  TapOn(kIn + "RowMusic/Value");
  EXPECT_TRUE(music->isPlaying()) << "music off keeps looping, silently";
  EXPECT_EQ(music->volume, 0.0f);
  TapOn(kIn + "RowMusic/Value");
  EXPECT_EQ(music->volume, 1.0f);
  ASSERT_EQ(log.Count("audioBackgrond"), 2) << "each switch starts the music from its beginning";

  Frames(30);
  log.heard.clear();
  TapOn(kIn + "RowSound/Value");  // off: silent
  EXPECT_EQ(log.Count("audioButton"), 0);
  TapOn(kIn + "RowSound/Value");  // on: this click is heard
  EXPECT_EQ(log.Count("audioButton"), 1);
}

TEST_F(SettingsTest, LanguageOpensTheListInFrontAndTheBackKeyClosesOneDialogAtATime) {
  StartToHome();
  OpenSettings();
  TapOn(kIn + "RowLanguage/Value");
  EXPECT_TRUE(Shown("Dialogs/ListLanguageBox"));
  Frames(15);
  Key(engine::Key::Escape);
  Frames(15);
  EXPECT_FALSE(Shown("Dialogs/ListLanguageBox"));
  EXPECT_TRUE(Shown(kBox)) << "the same back press must not close the settings too";
  Key(engine::Key::Escape);
  Frames(15);
  EXPECT_FALSE(Shown(kBox));
  EXPECT_EQ(Modules::statusGame, StatusGame::menu);
}

TEST_F(SettingsTest, PrivacyPolicyOpensItsWebAddressAndNothingElse) {
  StartToHome();
  OpenSettings();
  const auto privacy = [](const std::string& address) {
    return platform::Config::Parse("[services]\nprivacy_policy = \"" + address + "\"\n", "test.toml");
  };
  GameSettings::Use(privacy("https://zembrick.example/privacy.html"));
  TapOn(kIn + "ButtonPrivacyPolicy");
  // Another scheme never gets as far as the dialog: the settings file refuses it.
  EXPECT_THROW(privacy("file:///etc/passwd"), platform::ConfigError);
  TapOn(kIn + "ButtonPrivacyPolicy");
  GameSettings::Reset();
  EXPECT_EQ(browser.opened, (std::vector<std::string>{"https://zembrick.example/privacy.html",
                                                      "https://zembrick.example/privacy.html"}));
}

TEST_F(SettingsTest, QuitEndsTheLoopWithEveryChangeAlreadyInTheStore) {
  StartToHome();
  OpenSettings();
  TapOn(kIn + "RowEffects/Value");
  EXPECT_FALSE(engine::AppLoop::QuitRequested());
  TapOn(kIn + "ButtonQuitGame");
  EXPECT_TRUE(engine::AppLoop::QuitRequested());
  // Already committed while the game still runs: a second reader of the
  // file sees the change, so ending the program loses nothing.
  platform::SettingsStore other((dir.path / platform::SettingsStore::kFileName).string());
  EXPECT_FALSE(other.GetString("SaveReducedEffect").empty());
  EXPECT_EQ(other.GetString("SaveReducedEffect"), data->Store().GetString("SaveReducedEffect"));
  EXPECT_EQ(other.GetString("SaveReducedEffectmh"), data->Store().GetString("SaveReducedEffectmh"));
}

}  // namespace
