// The daily goals as a player meets them, with the real zembrick-server on a
// loopback port serving one mission and one challenge: the first offer is
// taken without a tap, its items collected in one run pay once, the day's
// finished mission is not offered again until the next day, Cancel and Apply
// swap the goal, and with the server down the dialogs show that nothing is
// there while the run plays on.
#include <chrono>
#include <fstream>
#include <thread>
#include <tuple>

#include "engine/core/Clock.h"
#include "engine/physics/Collider.h"
#include "game/hero/HeroController.h"
#include "game/progression/ChallengeController.h"
#include "game/world/ItemInformation.h"
#include "game_main/MainFixture.h"
#include "platform/Http.h"
#include "server/ServerProcess.h"

using engine::GameObject;

namespace {

constexpr const char* kBox = "Dialogs/MissionsBox/Frame";
constexpr const char* kChallengeBox = "Dialogs/ChallengeBox/Frame";
constexpr const char* kMenu = "MainGame/UI/UIMenu";
constexpr const char* kPlay = "MainGame/UI/UIPlay";

class GoalsOnlineTest : public MainGameTest {
 protected:
  void SetUp() override {
    MainGameTest::SetUp();
    platform::Http::SetOffline(false);
    // One mission (3 headphones for 250 coins, paid as 200) and one challenge
    // (RUN for 2 keys), so every day's records are known.
    const std::string goals = serverDir.Path() + "/test_goals.json";
    std::ofstream(goals) << R"({"missionItemKinds": 4,
      "missions": [{"id": "M01", "item": 1, "count": 3, "reward": 0, "amount": 250}],
      "challenges": [{"id": "C01", "word": "RUN", "reward": 1, "min": 2, "max": 3}]})";
    server = std::make_unique<zem::test::ServerProcess>(serverDir.Path(), "[goals]\nfile = \"" + goals + "\"\n");
    server->Start();
    UseService("http://127.0.0.1:" + std::to_string(server->Port()) + "/");
  }
  void TearDown() override {
    MainGameTest::TearDown();
    server.reset();
  }
  static void UseService(const std::string& base) { Modules::SetServiceAddresses(base, base); }
  std::string Today(const char* script, const char* table) {
    zem::test::HttpClient c(server->Port());
    return c.Post(script, std::string("table=") + table).body;
  }
  // Frames until `done` holds, with real time passing for the network.
  template <class F>
  bool Until(F done, float seconds = 5.0f) {
    for (float t = 0.0f; t < seconds; t += kFrame) {
      if (done()) return true;
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  HeroController* Hero() const {
    GameObject* h = Modules::mainCharacter.Get();
    return h ? h->GetComponent<HeroController>() : nullptr;
  }
  // A road collectible of the level data placed ahead of the hero, as a
  // segment places it; nullptr when it decided not to show up.
  ItemInformation* RoadItem(const char* templateName) {
    GameObject* copy = world.Instantiate(world.FindTemplate(templateName));
    copy->transform().SetPosition(engine::Vec3(0.0f, 1.0f, 40.0f));
    auto* item = copy->GetComponent<ItemInformation>();
    item->percentShow = 100;
    item->CallStart();
    return copy->activeSelf() ? item : nullptr;
  }
  // A player past the first-run guide, which shows no goals.
  void StartToHomeAfterTheGuide() {
    StartToHome();
    Modules::gameGuide = "NO";
  }
  void PickUp(ItemInformation* item) { Hero()->OnTriggerBegin(item->GetComponent<engine::Collider>()); }

  zem::test::TempDir serverDir;
  std::unique_ptr<zem::test::ServerProcess> server;
};

}  // namespace

TEST_F(GoalsOnlineTest, TheFirstOfferIsTakenAndItsItemsInOneRunPayOnce) {
  const std::string mission = Today("/GetMissions.php", "MissionsiRun");
  ASSERT_EQ(mission.substr(mission.find(';')), ";M01;1;3;0;250");
  StartToHomeAfterTheGuide();
  ASSERT_TRUE(Until([] { return !Modules::dataMissionsUse.empty() && !Modules::dataChallengeUse.empty(); }));
  EXPECT_EQ(Modules::dataMissionsUse, mission) << "taken without a tap";
  EXPECT_EQ(SaveLoadData::LoadData("SaveDataMissions", true), mission);

  // The dialog shows the active mission: 3 headphones for 250 coins.
  TapOn(std::string(kMenu) + "/ButtonMissions");
  EXPECT_TRUE(Shown(std::string(kBox) + "/Content"));
  EXPECT_FALSE(Shown(std::string(kBox) + "/NoContent"));
  EXPECT_EQ(TextAt(std::string(kBox) + "/Title"), "MISSIONS");
  EXPECT_EQ(TextAt(std::string(kBox) + "/Info"), "Collect items");
  EXPECT_EQ(TextAt(std::string(kBox) + "/Content/NumRequire"), "x3");
  EXPECT_EQ(TextAt(std::string(kBox) + "/Content/NumResult"), "x250");
  EXPECT_EQ(world.Find(std::string(kBox) + "/Content/IconRequire")->GetComponent<engine::Image>()->sprite,
            Modules::listMissions[1].icon);
  EXPECT_EQ(TextAt(std::string(kBox) + "/ButtonApplyCancel/TextApplyCancel"), "CANCEL");
  TapOn(std::string(kBox) + "/ButtonClose");
  Frames(15);

  Modules::totalCoin = 0;
  // Two items, then the run ends: the next run starts again from 0 of 3.
  StartRun();
  PickUp(RoadItem("ItemMissions"));
  PickUp(RoadItem("ItemMissions"));
  EXPECT_EQ(TextAt(std::string(kPlay) + "/PanelMissions/TextMissions/TextMissions"), "2/3");
  Page()->ResetGame();
  Frames(2);
  StartRun();
  EXPECT_TRUE(Shown(std::string(kPlay) + "/PanelMissions"));
  EXPECT_EQ(TextAt(std::string(kPlay) + "/PanelMissions/TextMissions/TextMissions"), "0/3");
  for (int i = 1; i <= 3; ++i) {
    ItemInformation* item = RoadItem("ItemMissions");
    ASSERT_NE(item, nullptr) << "a mission item shows while the mission is active";
    ASSERT_NE(item->meshShow.Get(), nullptr);
    EXPECT_EQ(item->meshShow->name, Modules::listMissions[1].model->name + "(Clone)");
    PickUp(item);
    if (i < 3) {
      EXPECT_EQ(TextAt(std::string(kPlay) + "/PanelMissions/TextMissions/TextMissions"), std::to_string(i) + "/3");
    }
  }
  // Paid once, in whole hundreds, and stored at once.
  EXPECT_EQ(Modules::totalCoin, 200);
  EXPECT_EQ(SaveLoadData::LoadData("SaveCoin", true), "200");
  EXPECT_FALSE(Shown(std::string(kPlay) + "/PanelMissions"));
  EXPECT_TRUE(Shown(std::string(kPlay) + "/PanelBonus"));
  EXPECT_EQ(TextAt(std::string(kPlay) + "/PanelBonus/Frame/Amount"), "x200");
  EXPECT_TRUE(Modules::dataMissionsUse.empty());
  EXPECT_EQ(SaveLoadData::LoadData("SaveDataMissionsOld", true), mission);
  EXPECT_EQ(RoadItem("ItemMissions"), nullptr) << "no mission, no mission items";
  Frames(60);
  EXPECT_EQ(Modules::totalCoin, 200);

  // Home again: today's mission is done, so the same record is not offered.
  Page()->ResetGame();
  Until([] { return false; }, 1.0f);
  TapOn(std::string(kMenu) + "/ButtonMissions");
  EXPECT_TRUE(Shown(std::string(kBox) + "/NoContent"));
  EXPECT_TRUE(Until([&] { return TextAt(std::string(kBox) + "/NoContent") == "No missions"; }));
  EXPECT_FALSE(Shown(std::string(kBox) + "/Content"));
  EXPECT_EQ(TextAt(std::string(kBox) + "/ButtonApplyCancel/TextApplyCancel"), "CLOSE");
  TapOn(std::string(kBox) + "/ButtonApplyCancel");  // with nothing to take it closes
  Frames(15);
  EXPECT_FALSE(Shown("Dialogs/MissionsBox"));

  // The next day the same record is on offer again, this time for a tap.
  engine::Clock::SetFixedEpoch(engine::Clock::NowEpoch() + 24 * 3600);
  Modules::LoadDataSave();
  EXPECT_TRUE(Modules::newMissions);
  Page()->ResetGame();
  TapOn(std::string(kMenu) + "/ButtonMissions");
  ASSERT_TRUE(Until([&] { return Shown(std::string(kBox) + "/Content"); }));
  EXPECT_EQ(TextAt(std::string(kBox) + "/ButtonApplyCancel/TextApplyCancel"), "ACCEPT");
  EXPECT_TRUE(Modules::dataMissionsUse.empty());
  TapOn(std::string(kBox) + "/ButtonApplyCancel");
  EXPECT_EQ(Modules::dataMissionsUse, mission);
  EXPECT_EQ(TextAt(std::string(kBox) + "/ButtonApplyCancel/TextApplyCancel"), "CANCEL");
  engine::Clock::Release();
}

TEST_F(GoalsOnlineTest, LettersCountOnlyInTheirOrderAndCancelPutsTheWordBackOnOffer) {
  const std::string challenge = Today("/GetChallenge.php", "ChallengeiRun");
  StartToHomeAfterTheGuide();
  ASSERT_TRUE(Until([] { return !Modules::dataChallengeUse.empty(); }));
  EXPECT_EQ(Modules::dataChallengeUse, challenge);

  TapOn(std::string(kMenu) + "/ButtonChallenge");
  EXPECT_EQ(TextAt(std::string(kChallengeBox) + "/Title"), "CHALLENGE");
  EXPECT_EQ(TextAt(std::string(kChallengeBox) + "/Content/TextValueText"), "RUN");
  // Cancel: nothing is active and the word is fetched and offered again.
  TapOn(std::string(kChallengeBox) + "/ButtonApplyCancel");
  EXPECT_TRUE(Modules::dataChallengeUse.empty());
  EXPECT_EQ(SaveLoadData::LoadData("SaveDataChallenge", true), "");
  EXPECT_EQ(TextAt(std::string(kChallengeBox) + "/ButtonApplyCancel/TextApplyCancel"), "ACCEPT");
  auto* dialog = world.Find("Dialogs/ChallengeBox")->GetComponent<ChallengeController>();
  ASSERT_TRUE(Until([&] { return !dialog->Fetching(); }));
  EXPECT_EQ(TextAt(std::string(kChallengeBox) + "/Content/TextValueText"), "RUN");
  TapOn(std::string(kChallengeBox) + "/ButtonApplyCancel");
  EXPECT_EQ(Modules::dataChallengeUse, challenge);
  TapOn(std::string(kChallengeBox) + "/ButtonClose");
  Frames(15);

  Modules::totalKey = 0;
  StartRun();
  EXPECT_TRUE(Shown(std::string(kPlay) + "/PanelChallenge"));
  ItemInformation* r = RoadItem("ItemChallenge");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->valueText, "R");
  EXPECT_EQ(r->meshShow->name, "LetterR(Clone)");
  // A "U" taken before the "R" counts nothing; the road still wants the R.
  ItemInformation* early = RoadItem("ItemChallenge");
  early->valueText = "U";
  early->indexText = 1;
  PickUp(early);
  EXPECT_TRUE(Modules::listTextColect.empty());
  EXPECT_EQ(RoadItem("ItemChallenge")->valueText, "R");
  PickUp(r);
  ItemInformation* u = RoadItem("ItemChallenge");
  EXPECT_EQ(u->valueText, "U");
  PickUp(u);
  EXPECT_EQ(Modules::listTextColect, (StringList{"R", "U"}));
  // The panel spells the word, the letters taken in yellow.
  GameObject* content = world.Find(std::string(kPlay) + "/PanelChallenge/Content");
  Frames(1);
  ASSERT_EQ(content->transform().childCount(), 3);
  EXPECT_EQ(UiControl::GetText(content->transform().GetChild(2)->gameObject()), "N");
  EXPECT_GT(content->transform().GetChild(1)->gameObject()->GetComponent<engine::Text>()->color.x, 0.9f);
  EXPECT_LT(content->transform().GetChild(2)->gameObject()->GetComponent<engine::Text>()->color.x, 0.1f);
  PickUp(RoadItem("ItemChallenge"));
  EXPECT_EQ(Modules::totalKey, 2);
  EXPECT_EQ(SaveLoadData::LoadData("SaveKey", true), "2");
  EXPECT_TRUE(Modules::dataChallengeUse.empty());
  EXPECT_EQ(Modules::dataChallengeOld, challenge);
  EXPECT_FALSE(Shown(std::string(kPlay) + "/PanelChallenge"));
}

TEST_F(GoalsOnlineTest, WithTheServerDownTheDialogsShowNothingAndTheRunPlaysOn) {
  server->Stop();
  StartToHomeAfterTheGuide();
  Until([] { return false; }, 1.0f);
  for (const auto& [button, box, empty] : {std::tuple{"/ButtonMissions", kBox, "No missions"},
                                           std::tuple{"/ButtonChallenge", kChallengeBox, "No challenge"}}) {
    SCOPED_TRACE(button);
    TapOn(std::string(kMenu) + button);
    EXPECT_TRUE(Shown(std::string(box) + "/NoContent"));
    EXPECT_TRUE(Until([&] { return TextAt(std::string(box) + "/NoContent") == empty; }));
    EXPECT_FALSE(Shown(std::string(box) + "/Content"));
    // Nothing to accept: the button says what it does.
    EXPECT_EQ(TextAt(std::string(box) + "/ButtonApplyCancel/TextApplyCancel"), "CLOSE");
    TapOn(std::string(box) + "/ButtonApplyCancel");
    Frames(15);
    EXPECT_FALSE(Shown(std::string(box)));
  }
  EXPECT_TRUE(Modules::dataMissionsUse.empty());
  EXPECT_TRUE(Modules::dataChallengeUse.empty());
  StartRun();
  Frames(120);
  EXPECT_EQ(Modules::statusGame, StatusGame::play);
  EXPECT_FALSE(Shown(std::string(kPlay) + "/PanelMissions"));
  EXPECT_FALSE(Shown(std::string(kPlay) + "/PanelChallenge"));
  EXPECT_EQ(RoadItem("ItemMissions"), nullptr);
}
