// The missions and challenge dialogs of the level data against answers a
// service should never send: each is a failed load with a log line, the
// dialog shows that nothing is there, and nothing is taken or paid.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "content/DataLoader.h"
#include "engine/EngineTypes.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/GameTypes.h"
#include "game/base/GameHooks.h"
#include "game/base/GameTexts.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/progression/ChallengeController.h"
#include "game/progression/MissionsController.h"
#include "platform/Http.h"
#include "platform/PlayerData.h"
#include "platform/TempDir.h"
#include "support/LoopbackHttp.h"

using engine::GameObject;

namespace {

// Builds both dialogs from the level data in a bare world and gathers the log in a string. A test
// points the service addresses at a loopback server, starts the dialogs and calls Settle() to
// carry the answers through.
class GoalDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Modules::ResetToDefaults();
    GameHooks::Reset();
    data = std::make_unique<platform::PlayerData>(dir.path.string());
    // The dialogs must really send their requests here, as the answers come from a server on the
    // loopback.
    platform::Http::SetOffline(false);
    // Both sets of types are registered before the level data that uses them is loaded, and the
    // dialog templates looked up below come from that data.
    engine::RegisterEngineTypes();
    RegisterGameTypes();
    const std::string ui = std::string(ZEM_SOURCE_CONTENT_DIR) + "/ui/";
    content::DataLoader(world).LoadFiles({ui + "dialog_clips.json", ui + "goals.json"});
    GameTexts::LoadFolder(std::string(ZEM_SOURCE_CONTENT_DIR) + "/texts");
    // Four mission kinds make the kind 1 of the answers a valid one and leave 9 out of range. In
    // the same way R, U and N are the known letters, so RUX has one the game lacks.
    Modules::listMissions.resize(4);
    Modules::listIconBonus = {"coins", "key", "hoverboard", "headstart", "scorebooster"};
    for (const char* l : {"R", "U", "N"}) Modules::listChallenge.push_back({l, world.CreateTemplate(l)});
    missions = world.Instantiate(world.FindTemplate("MissionsDialog"));
    challenge = world.Instantiate(world.FindTemplate("ChallengeDialog"));
    engine::SetLogSink([this](std::string_view line) { logged += std::string(line) + "\n"; });
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture, so it is removed before the fixture is destroyed.
    engine::SetLogSink({});
    GameHooks::Reset();
    Modules::ResetToDefaults();
  }
  // Frames until neither dialog is fetching.
  void Settle() {
    auto* m = missions->GetComponent<MissionsController>();
    auto* c = challenge->GetComponent<ChallengeController>();
    // Each round steps the world, lets Poll() hand over finished requests and sleeps a
    // millisecond, which gives the network real time to work. The limit of 600 rounds turns a
    // fetch that hangs into a failure.
    for (int i = 0; i < 600 && (m->Fetching() || c->Fetching()); ++i) {
      world.Step(1.0f / 60.0f);
      platform::Http::Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(m->Fetching() || c->Fetching());
  }
  // A path that does not exist counts as not shown. The object's own flag is what is read, so a
  // hidden parent makes no difference.
  bool Shown(GameObject* box, const char* path) const {
    engine::Transform* t = box->transform().Find(path);
    return t && t->gameObject()->activeSelf();
  }

  // Declared before data, which is opened on this folder: members are destroyed in reverse order,
  // so the folder outlives the player data.
  TempDir dir;
  std::unique_ptr<platform::PlayerData> data;
  engine::World world;
  GameObject* missions = nullptr;
  GameObject* challenge = nullptr;
  std::string logged;
};

}  // namespace

TEST_F(GoalDialogsTest, AnAnswerThatDoesNotReadIsAFailedLoad) {
  const struct {
    const char* what;
    // A readable mission has six fields parted by semicolons and a readable challenge has five,
    // the last being a pair such as 2,3. Most rows spoil one thing in such a record; the error
    // page keeps both records whole, so the status 500 alone must make it fail.
    std::string missionAnswer, challengeAnswer;
    int status;
    // False for null and empty, where the log is not checked at all.
    bool logs;
  } cases[] = {
      {"null", "null", "null", 200, false},
      {"empty", "", "", 200, false},
      {"too few fields", "20261224;M01;1;3;0", "20261224;C01;RUN;1", 200, true},
      {"too many fields", "20261224;M01;1;3;0;250;9", "20261224;C01;RUN;1;2,3;9", 200, true},
      {"not a number", "20261224;M01;1;three;0;250", "20261224;C01;RUN;1;two,3", 200, true},
      {"a kind or letter the game has not", "20261224;M01;9;3;0;250", "20261224;C01;RUX;1;2,3", 200, true},
      {"an error page", "20261224;M01;1;3;0;250", "20261224;C01;RUN;1;2,3", 500, true},
      {"an endless answer", std::string(platform::Http::kMaxBody + 1, '7'),
       std::string(platform::Http::kMaxBody + 1, '7'), 200, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The answers wait until the waiting look has been checked: a loopback
    // answer can otherwise be there before the dialog's first look.
    std::atomic<bool> answer{false};
    // Runs on the server's side while the test goes on, hence the atomic flag. The wait gives up
    // after 400 times 5 ms, about 2 seconds, so a test that stops early does not leave the server
    // stuck.
    test_support::LoopbackServer service([&](const std::string& request) {
      for (int i = 0; i < 400 && !answer; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      // One server answers both dialogs and tells them apart by the table named in the request.
      const bool wantsMission = request.find("table=MissionsiRun") != std::string::npos;
      return test_support::HttpAnswer(c.status, wantsMission ? c.missionAnswer : c.challengeAnswer);
    });
    Modules::SetServiceAddresses(service.Url("/"), service.Url("/"));
    // Emptied for each row, or lines logged by an earlier one would satisfy the checks at the end.
    logged.clear();
    Modules::totalCoin = Modules::totalKey = 0;
    missions->GetComponent<MissionsController>()->StartShowMessage(true);
    challenge->GetComponent<ChallengeController>()->StartShowMessage(true);
    // While the offer is on its way the dialog says so, and its one button
    // can only close.
    for (GameObject* box : {missions, challenge}) {
      EXPECT_EQ(UiControl::GetText(box->transform().Find("Frame/NoContent")->gameObject()), "Wait a moment...");
      EXPECT_EQ(UiControl::GetText(box->transform().Find("Frame/ButtonApplyCancel/TextApplyCancel")->gameObject()),
                "CLOSE");
    }
    // Set once both waiting looks have been checked; from here the server may answer and Settle()
    // can finish.
    answer = true;
    Settle();
    for (GameObject* box : {missions, challenge}) {
      EXPECT_TRUE(Shown(box, "Frame/NoContent"));
      EXPECT_FALSE(Shown(box, "Frame/Content"));
      EXPECT_EQ(UiControl::GetText(box->transform().Find("Frame/ButtonApplyCancel/TextApplyCancel")->gameObject()),
                "CLOSE");
      // The button closes the dialog rather than taking anything.
      box->SetActive(true);
      if (box == missions)
        missions->GetComponent<MissionsController>()->ButtonApplyCancelClick();
      else
        challenge->GetComponent<ChallengeController>()->ButtonApplyCancelClick();
    }
    EXPECT_EQ(UiControl::GetText(missions->transform().Find("Frame/NoContent")->gameObject()), "No missions");
    EXPECT_EQ(UiControl::GetText(challenge->transform().Find("Frame/NoContent")->gameObject()), "No challenge");
    // Neither an active goal nor one on offer may remain, so the bad record was not kept and the
    // button click took nothing.
    EXPECT_TRUE(Modules::dataMissionsUse.empty() && Modules::dataMissionsNew.empty());
    EXPECT_TRUE(Modules::dataChallengeUse.empty() && Modules::dataChallengeNew.empty());
    // Both totals were set to 0 for this row, so a payment in coins or in keys would show in the
    // sum.
    EXPECT_EQ(Modules::totalCoin + Modules::totalKey, 0);
    if (c.logs) {
      EXPECT_NE(logged.find("missions:"), std::string::npos) << logged;
      EXPECT_NE(logged.find("challenge:"), std::string::npos) << logged;
    }
  }
}
