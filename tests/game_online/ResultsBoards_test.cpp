// The results page opened from home against the real server: the player's
// record is posted, then the country and online-race boards are built from
// the service's lists; with the service down they keep their loading panels.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game/base/SaveLoadData.h"
#include "game_main/MainFixture.h"
#include "platform/Http.h"
#include "server/ServerProcess.h"

namespace {

// Drives the results page as a player would, by taps, and reads the boards back from the rows on
// screen. Rival records go straight to the server over HTTP, while the player's own record gets
// there only through the game. Each test starts the game to the home screen, sets the service
// address and only then opens the page, whose requests use that address.
constexpr const char* kBoards = "PageAchievement/Boards/";

class ResultsBoardsTest : public MainGameTest {
 protected:
  void SetUp() override {
    MainGameTest::SetUp();
    platform::Http::SetOffline(false);
    server = std::make_unique<zem::test::ServerProcess>(serverDir.Path());
    server->Start();
  }
  // The offline switch is shared by the whole process, so it is turned back on for the tests that
  // follow.
  void TearDown() override {
    MainGameTest::TearDown();
    platform::Http::SetOffline(true);
  }
  // A failed ASSERT here ends only Seed, not the calling test, though the test is still marked as
  // failed.
  void Seed(const std::string& id, const std::string& name, long score, const std::string& country, int win) {
    zem::test::HttpClient c(server->Port());
    ASSERT_EQ(
        c.Post("/PostScoreZR.php", zem::test::EncodeForm(zem::test::PostFields(id, name, score, country, win))).body,
        "Done");
  }
  // Gives the visible rows as "name#rank", in screen order, over all lists under the board. A
  // board that isn't there gives an empty result, so callers can poll it while the page is still
  // building.
  std::vector<std::string> Names(const std::string& board) {
    std::vector<std::string> names;
    engine::GameObject* parent = world.Find(kBoards + board);
    if (!parent) return names;
    for (engine::Transform* list : parent->transform().children()) {
      engine::GameObject* content = list->gameObject()->FindDescendant("Content");
      if (!content) continue;
      for (engine::Transform* row : content->transform().children())
        if (row->gameObject()->activeSelf())
          names.push_back(UiControl::GetText(row->gameObject()->FindDescendant("Name")) + "#" +
                          UiControl::GetText(row->gameObject()->FindDescendant("Index")));
    }
    return names;
  }
  zem::test::TempDir serverDir;
  std::unique_ptr<zem::test::ServerProcess> server;
};

}  // namespace

TEST_F(ResultsBoardsTest, TheCountryAndRaceBoardsComeFromTheServiceOnceTheRecordIsPosted) {
  Seed("11111111111111111111111111111111", "Bo", 5000, "VN", 3);
  Seed("22222222222222222222222222222222", "Cy", 800, "VN", 1);
  Seed("33333333333333333333333333333333", "Ed", 9000, "FR", 0);
  const std::string base = "http://127.0.0.1:" + std::to_string(server->Port()) + "/";
  StartToHome();
  Modules::SetServiceAddresses(base, base);
  // Puts the player on the same country board as Bo and Cy; Ed, under FR, must not appear there
  // despite the highest score.
  SaveLoadData::SaveData("CodeCountry", "VN", true);
  // Between Bo's 5000 and Cy's 800, so Ana is expected second.
  Modules::totalScore = 1200.0f;
  Modules::fbName = "Ana";
  TapOn("MainGame/UI/UIMenu/ButtonRanking");
  TapOn("PageAchievement/Tabs/TabCountry");
  ASSERT_TRUE(PlayUntil([&] { return Names("ParentListCountry").size() == 3; }, 5.0f))
      << ::testing::PrintToString(Names("ParentListCountry"));
  EXPECT_EQ(Names("ParentListCountry"), (std::vector<std::string>{"Bo#1", "Ana#2", "Cy#3"}));
  EXPECT_FALSE(Shown(std::string(kBoards) + "ParentListCountry/PanelLoadingC"));
  TapOn("PageAchievement/Tabs/TabMultiplayer");
  ASSERT_TRUE(PlayUntil([&] { return !Names("ParentListMultiplayer").empty(); }, 5.0f));
  // Bo leads with 3 wins; by score Ed's 9000 would come first.
  EXPECT_EQ(Names("ParentListMultiplayer").front(), "Bo#1") << "the race board ranks by wins";
}

TEST_F(ResultsBoardsTest, WithTheServiceDownTheBoardsKeepLoadingAndThePageWorks) {
  StartToHome();
  Modules::SetServiceAddresses("http://127.0.0.1:1/", "http://127.0.0.1:1/");
  TapOn("MainGame/UI/UIMenu/ButtonRanking");
  TapOn("PageAchievement/Tabs/TabCountry");
  // The condition never holds, so this plays the full 3 seconds, time in which a list could have
  // appeared.
  PlayUntil([] { return false; }, 3.0f);
  EXPECT_TRUE(Names("ParentListCountry").empty());
  EXPECT_TRUE(Shown(std::string(kBoards) + "ParentListCountry/PanelLoadingC"));
  TapOn("PageAchievement/Buttons/ButtonGoHome");
  Frames(30);
  EXPECT_TRUE(Shown("MainGame/UI/UIMenu"));
}
