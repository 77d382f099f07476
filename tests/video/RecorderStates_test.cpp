// The record button, the stops at a crash and on the way home, and the share
// buttons of the main screen, the pause dialog and the save-me box, driven by
// taps over headless frames against a recorder that writes down each call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeRecorder.h"
#include "engine/ui/Graphic.h"
#include "game/hero/HeroController.h"
#include "game/screens/MessageSaveMe.h"
#include "game/services/ButtonStatus.h"
#include "game/services/MessageShareVideo.h"
#include "game/services/Recorder.h"
#include "game_main/MainFixture.h"

namespace {

constexpr const char* kRec = "MainGame/UI/UIMenu/ButtonRecord";
constexpr const char* kHomeShare = "MainGame/UI/UIMenu/ButtonShareVideo";
constexpr const char* kPauseShare = "Dialogs/MesPauseGame/Frame/ButShareVideo";
constexpr const char* kSaveMeShare = "Dialogs/MesSaveMeBox/Frame/ButShareVideo";
constexpr const char* kShareBox = "Dialogs/ShareVideoBox";

// Adds to the main game fixture the steps these tests share: reading the record icon and the look
// of a share button, pausing, and crashing.
class RecorderTest : public MainGameTest {
 protected:
  void TearDown() override {
    // This flag and the time scale are static and outlive the game of one test, so both are reset
    // for the next.
    MessageSaveMe::payWhenKeysAllow = false;
    engine::Time::SetTimeScale(1.0f);
    MainGameTest::TearDown();
  }
  engine::Color Icon() const { return world.Find(kRec)->GetComponent<engine::Image>()->color; }
  // Tells only how the button looks; a press on a dim one can still reach the game's routine.
  bool LooksEnabled(const char* path) const { return world.Find(path)->GetComponent<ButtonStatus>()->IsEnabledLook(); }
  void Pause() {
    TapOn("MainGame/UI/UIPlay/ButtonPause");
    ASSERT_TRUE(Shown("Dialogs/MesPauseGame"));
    Frames(15);
  }
  // Sets the states of a crash by hand and opens the save-me box directly, so no obstacle has to
  // be hit. It needs a run in play, and the assertion stops the helper otherwise.
  void Crash() {
    ASSERT_EQ(Modules::statusGame, StatusGame::play);
    Modules::statusGame = StatusGame::over;
    auto* hero = Modules::mainCharacter.Get()->GetComponent<HeroController>();
    hero->statusHero = StatusHero::fallA;
    hero->ShowBoxSaveMe();
    Frames(15);
  }
};

TEST_F(RecorderTest, RecordPausesResumesAndACrashStopsWithTheVideoLeftToShare) {
  // Made before StartToHome, so it is already the current recorder when the game comes up.
  FakeRecorder sdk;
  StartToHome();
  ASSERT_NE(Recorder::Instance(), nullptr);
  EXPECT_TRUE(Recorder::Instance()->isEnable);
  EXPECT_FALSE(LooksEnabled(kHomeShare)) << "nothing recorded yet";
  const engine::Color start = Page()->colorRecordStart, stop = Page()->colorRecordStop;

  std::vector<engine::Color> icons;
  std::vector<int> states;
  // Tap one starts (1), tap two pauses (2), tap three resumes (1). The icon has the start colour
  // while recording and the stop colour while paused.
  for (int i = 0; i < 3; ++i) {
    TapOn(kRec);
    icons.push_back(Icon());
    states.push_back(Page()->statusRecord);
  }
  EXPECT_EQ(states, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(icons, (std::vector<engine::Color>{start, stop, start}));
  EXPECT_TRUE(LooksEnabled(kHomeShare)) << "a started recording can be shared";

  StartRun();
  Frames(10);
  Crash();
  EXPECT_EQ(Page()->statusRecord, 0);
  // A stopped recording shows the same colour as a paused one; statusRecord, 0 against 2, tells
  // them apart.
  EXPECT_EQ(Icon(), stop);
  ASSERT_TRUE(Shown("Dialogs/MesSaveMeBox"));
  EXPECT_TRUE(LooksEnabled(kSaveMeShare)) << "the stopped video can be shared";
  // The title and the best score go into the file when it starts.
  const std::string name = "name=Zembrick - Multiplayer Runner";
  EXPECT_EQ(sdk.calls, (std::vector<std::string>{name, "score=100", "start", "pause", "resume", "stop"}));
}

TEST_F(RecorderTest, ShareFromTheSaveMeBoxHoldsTheOfferAndShowsTheFile) {
  FakeRecorder sdk;
  StartToHome();
  // Set before the tap, since the score is handed over when recording starts. A float holds whole
  // numbers exactly up to 16777216, so 1234567 prints unchanged.
  Modules::totalScore = 1234567.0f;
  TapOn(kRec);
  StartRun();
  Frames(10);
  Crash();
  // Drops the entries from starting and from the crash, so the list at the end shows what sharing
  // alone asks for.
  sdk.calls.clear();
  const auto* saveMe = world.Find("Dialogs/MesSaveMeBox")->GetComponent<MessageSaveMe>();
  TapOn(kSaveMeShare);
  ASSERT_TRUE(Shown(kShareBox));
  // Read once the share box is open, so the 120 frames that follow must leave the counter where it
  // is.
  const int ringBefore = saveMe->tunTime;
  Frames(120);
  EXPECT_EQ(saveMe->tunTime, ringBefore) << "the offer waits while the share dialog is open";
  EXPECT_TRUE(Shown("Dialogs/MesSaveMeBox"));
  // The number is the recorder's file count, 1 after a single start.
  EXPECT_EQ(TextAt(std::string(kShareBox) + "/Frame/TextPlace"), "/videos/Zembrick_1.mp4");
  EXPECT_EQ(TextAt(std::string(kShareBox) + "/Frame/TextState"), "Saved! Share the file from its folder:");
  EXPECT_EQ(TextAt(std::string(kShareBox) + "/Frame/ButtonOpenFolder/TextButOpen"), "OPEN FOLDER");
  EXPECT_EQ(world.Find(std::string(kShareBox) + "/Frame/Thumbnail")->GetComponent<engine::Image>()->sprite,
            "videoThumbnail");
  TapOn(std::string(kShareBox) + "/Frame/ButtonOpenFolder");
  TapOn(std::string(kShareBox) + "/Frame/ButtonClose");
  Frames(30);
  EXPECT_FALSE(Shown(kShareBox));
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  Frames(5);
  EXPECT_GT(saveMe->tunTime, ringBefore) << "and runs on once it is closed";
  const std::string name = "name=Zembrick - Multiplayer Runner";
  // Sharing sends the title and score again. No second "stop" appears, because the crash had
  // already ended the recording.
  EXPECT_EQ(sdk.calls, (std::vector<std::string>{name, "score=1234567", "open folder"}));
}

TEST_F(RecorderTest, PauseShareStopsTheRecordingAndHomeStopsIt) {
  FakeRecorder sdk;
  StartToHome();
  StartRun();
  Frames(10);
  // Recording from the run: the button sits on the home screen, so the
  // main screen's routine is pressed as its binding would.
  Page()->ButtonRecord();
  Pause();
  EXPECT_TRUE(LooksEnabled(kPauseShare));
  TapOn(kPauseShare);
  ASSERT_TRUE(Shown(kShareBox));
  Frames(30);
  EXPECT_TRUE(Shown("Dialogs/MesPauseGame")) << "the share dialog opens over the pause";
  // Sharing from the pause dialog has to end the recording itself, as no crash came before it.
  EXPECT_EQ(Page()->statusRecord, 0) << "a shared video is a finished one";
  TapOn(std::string(kShareBox) + "/Frame/ButtonClose");
  Frames(30);
  // Closing the share box must not set the scale to 1 here, unlike over the save-me box: the pause
  // beneath it still needs 0.
  EXPECT_EQ(engine::Time::timeScale(), 0.0f) << "the pause dialog still holds the game";
  Page()->ButtonRecord();  // a second recording, stopped by the way home
  TapOn("Dialogs/MesPauseGame/Frame/ButtonHome");
  Frames(5);
  EXPECT_EQ(Page()->statusRecord, 0);
  std::vector<std::string> acts;
  // Metadata entries hold an equals sign, so leaving them out keeps just the starts and stops.
  for (const std::string& c : sdk.calls)
    if (c.find('=') == std::string::npos) acts.push_back(c);
  EXPECT_EQ(acts, (std::vector<std::string>{"start", "stop", "start", "stop"}));
}

TEST_F(RecorderTest, AfterTheUploadTheShareButtonsAreOffAndAPressOnlyDimsThem) {
  FakeRecorder sdk;
  StartToHome();
  TapOn(kRec);
  // The second tap pauses, so the upload is reported while the recording is not yet stopped.
  TapOn(kRec);
  sdk.Upload("v-17");
  EXPECT_FALSE(Recorder::Instance()->isAvailableVideo);
  StartRun();
  Frames(10);
  Pause();
  EXPECT_FALSE(LooksEnabled(kPauseShare));
  // Pressing anyway (the look is a hint): no dialog, the button only goes dim.
  Page()->UploadVideoFrom(world.Find(kPauseShare));
  EXPECT_FALSE(Shown(kShareBox));
  EXPECT_FALSE(LooksEnabled(kPauseShare));
}

TEST_F(RecorderTest, WithoutARecorderThatCanRecordNothingActs) {
  for (bool haveSdk : {false, true}) {
    SCOPED_TRACE(haveSdk ? "the device cannot record" : "no recorder at all");
    // Passing false makes the first Poll report that recording is impossible; a null pointer
    // leaves no recorder at all. Both must give the same result.
    std::unique_ptr<FakeRecorder> sdk = haveSdk ? std::make_unique<FakeRecorder>(false) : nullptr;
    StartToHome();
    const engine::Color before = Icon();
    TapOn(kRec);
    EXPECT_EQ(Page()->statusRecord, 0);
    EXPECT_EQ(Icon(), before);
    EXPECT_FALSE(Recorder::Instance()->ShareRecord());
    // Not even a title or score may be sent.
    if (sdk) EXPECT_TRUE(sdk->calls.empty());
    // Ends this pass's game while its recorder still exists, so the next pass starts a fresh one.
    game.reset();
  }
}

}  // namespace
