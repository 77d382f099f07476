// The game's score client against the real zembrick-server on a loopback
// port: a post's race results are sent until the service says "Done", the
// run's rivals come from the country list, and a service that is down or
// answers wrongly leaves the lists empty while the game plays on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/base/Modules.h"
#include "game/base/SaveLoadData.h"
#include "game/online/LoadListEnemy.h"
#include "platform/Device.h"
#include "platform/Http.h"
#include "platform/PlayerData.h"
#include "platform/TempDir.h"
#include "server/ServerProcess.h"

namespace {

class FixedIdentity : public platform::DeviceIdentity {
 public:
  explicit FixedIdentity(std::string id) : id_(std::move(id)) {}
  std::string UniqueIdentifier() override { return id_; }

 private:
  std::string id_;
};

constexpr const char* kPlayer = "0123456789abcdef0123456789abcdef";

class ScoreClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Modules::ResetToDefaults();
    platform::Http::SetOffline(false);
    data = std::make_unique<platform::PlayerData>(dir.path.string());
    platform::Device::SetIdentity(&identity);
    server = std::make_unique<zem::test::ServerProcess>(serverDir.Path());
    server->Start();
    UseService(Base());
    rivals = world.CreateObject("Resources")->AddComponent<LoadListEnemy>();
    world.Step(1.0f / 60.0f);
  }
  void TearDown() override {
    platform::Http::SetOffline(true);
    platform::Device::SetIdentity(nullptr);
    Modules::ResetToDefaults();
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(server->Port()) + "/"; }
  static void UseService(const std::string& base) { Modules::SetServiceAddresses(base, base); }

  // Another player's record, straight to the service.
  void Seed(const std::string& id, const std::string& name, long score, const std::string& country, int win = 0) {
    zem::test::HttpClient c(server->Port());
    ASSERT_EQ(
        c.Post("/PostScoreZR.php", zem::test::EncodeForm(zem::test::PostFields(id, name, score, country, win))).body,
        "Done");
  }
  std::string Board(const char* script) {
    zem::test::HttpClient c(server->Port());
    return c.Post(script, "table=useZembrick&limit=30&country=VN").body;
  }
  // Frames of play, as the game's loop runs them, network polled between.
  void Play(float seconds) {
    for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) {
      world.Step(1.0f / 60.0f);
      platform::Http::Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  TempDir dir;
  zem::test::TempDir serverDir;
  std::unique_ptr<platform::PlayerData> data;
  FixedIdentity identity{kPlayer};
  std::unique_ptr<zem::test::ServerProcess> server;
  engine::World world;
  LoadListEnemy* rivals = nullptr;
};

}  // namespace

TEST_F(ScoreClientTest, RaceResultsAreSentUntilDoneAndThenNotAgain) {
  Modules::fbName = "Ana";
  Modules::totalScore = 300.0f;
  Modules::winNow = 2;
  Modules::loseNow = 1;
  rivals->CallStart();
  Play(2.0f);
  EXPECT_TRUE(rivals->statusPost);
  EXPECT_EQ(Modules::winNow + Modules::loseNow + Modules::failNow, 0);
  rivals->CallStart();  // the next run posts 0 / 0 / 0
  Play(2.0f);
  EXPECT_TRUE(rivals->statusPost);
  // The race board ranks by wins: still the 2 of the one acknowledged post.
  EXPECT_EQ(Board("/GetDataMultiplayerZR.php"), "Ana;Null;2");
}

TEST_F(ScoreClientTest, RivalsAreThePlayersAtOrAboveTheBestInTheListsOrder) {
  Seed("11111111111111111111111111111111", "Bo", 5000, "VN");
  Seed("22222222222222222222222222222222", "Cy", 1200, "VN");
  Seed("33333333333333333333333333333333", "Di", 800, "VN");
  Seed("44444444444444444444444444444444", "Ed", 9000, "FR");
  SaveLoadData::SaveData("CodeCountry", "VN", true);
  Modules::totalScore = 1200.0f;
  rivals->CallStart();
  Play(3.0f);
  ASSERT_TRUE(rivals->statusPost);
  // The player's own record is in the list too, at 1200.
  std::vector<std::string> names = Modules::fbNameEnemy;
  EXPECT_EQ(names.size(), Modules::fbHighScore.size());
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], "Bo");
  EXPECT_FLOAT_EQ(Modules::fbHighScore[0], 5000.0f);
  for (float s : Modules::fbHighScore) EXPECT_GE(s, 1200.0f);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Di"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Ed"), 0);
}

TEST_F(ScoreClientTest, AWrongAnswerOrNoServiceKeepsTheResultsAndStartsNoList) {
  Seed("11111111111111111111111111111111", "Bo", 5000, "Null");
  const struct {
    std::string base;  // where the game thinks the service is
    const char* what;
  } cases[] = {
      {Base() + "no/such/", "an error page"},
      {"http://127.0.0.1:1/", "nothing listening"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UseService(c.base);
    Modules::winNow = 2;
    rivals->CallStart();
    Play(3.0f);
    EXPECT_FALSE(rivals->statusPost);
    EXPECT_EQ(Modules::winNow, 2) << "kept for the next post";
    EXPECT_TRUE(Modules::fbNameEnemy.empty()) << "the country list waits for an acknowledged post";
    EXPECT_TRUE(rivals->IsInvoking("PostScoreWorld")) << "and keeps waiting, once a second";
  }
}
