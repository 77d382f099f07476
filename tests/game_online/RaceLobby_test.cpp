// The room lobby and the room dialog of the whole game, headless, against
// the real zembrick-server: names are checked before anything is sent, a
// created room waits as "(1/2)", the other device's name arrives through the
// player list, a third player finds the room full, and the master's kick
// sends the other player away and closes the room (the other player's own
// kick or start is not taken). The other devices are
// bare room clients speaking the game's calls. An opponent gone in the
// countdown leaves the quick match searching on.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "game/online/MessageNetwork.h"
#include "game/online/NetworkMagnager.h"
#include "game_main/MainFixture.h"
#include "platform/RoomClient.h"
#include "server/ServerProcess.h"

namespace {

class RaceLobbyTest : public MainGameTest {
 protected:
  void SetUp() override {
    MainGameTest::SetUp();
    server = std::make_unique<zem::test::ServerProcess>(serverDir.Path());
    server->Start();
    const std::string base = "http://127.0.0.1:" + std::to_string(server->Port()) + "/";
    Modules::SetServiceAddresses(base, base);
    game = std::make_unique<GameApp>(world, GameApp::Options{ZEM_SOURCE_CONTENT_DIR, false, true});
    game->Start();
    for (int i = 0; i < 60 * 30 && !(game->SceneName() == "MainGame" && Page()); ++i) Frame();
    ASSERT_EQ(game->SceneName(), "MainGame");
    Frames(3);
  }
  void TearDown() override {
    MainGameTest::TearDown();
    Modules::ResetToDefaults();
  }
  // Frames in real time until `done` holds (the network moves meanwhile).
  bool Until(const std::function<bool()>& done, float seconds = 10.0f) {
    for (float t = 0.0f; t < seconds; t += kFrame) {
      if (done()) return true;
      Frame();
      for (platform::RoomClient* c : others) c->Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
  engine::InputField* Input(const std::string& path) {
    engine::GameObject* o = world.Find(path);
    return o ? o->GetComponent<engine::InputField>() : nullptr;
  }
  std::string Address() const { return "ws://127.0.0.1:" + std::to_string(server->Port()) + "/rooms"; }

  zem::test::TempDir serverDir;
  std::unique_ptr<zem::test::ServerProcess> server;
  std::vector<platform::RoomClient*> others;
};

constexpr const char* kLobby = "Dialogs/NetworkBox";
constexpr const char* kRoom = "Dialogs/RoomBox";

TEST_F(RaceLobbyTest, CreateAJoinedPlayerTheFullRoomAndTheKick) {
  TapOn("MainGame/UI/UIMenu/ButtonOnline");
  TapOn("Dialogs/FindOpponentsBox/Frame/ButtonLobby");
  ASSERT_TRUE(Until([&] { return Shown(std::string(kLobby) + "/Frame/PanelNetwork/Rooms/ContentFullA"); }))
      << "the room list shows once connected";

  // An empty name stops the request and shows its field in red.
  engine::InputField* player = Input(std::string(kLobby) + "/Frame/PanelNetwork/InputNamePlay");
  engine::InputField* room = Input(std::string(kLobby) + "/Frame/PanelNetwork/InputNameRoom");
  ASSERT_TRUE(player && room);
  const engine::Color calm = player->placeholderColor;
  ASSERT_TRUE(Until([&] { return !Shown("Dialogs/FindOpponentsBox"); })) << "the quick match closed";
  player->SetText("   ");
  room->SetText("Den");
  TapOn(std::string(kLobby) + "/Frame/PanelNetwork/ButtonCreate");
  EXPECT_NE(player->placeholderColor, calm);
  Until([] { return false; }, 1.2f);
  EXPECT_EQ(player->placeholderColor, calm) << "red for a second";
  EXPECT_FALSE(Shown(kRoom));
  EXPECT_FALSE(NetworkMagnager::Current()->InRoom()) << "nothing was sent";

  // A typed name is trimmed, kept to what the store holds, and saved.
  player->SetText(" Ann Lee ");
  TapOn(std::string(kLobby) + "/Frame/PanelNetwork/ButtonCreate");
  ASSERT_TRUE(Until([&] { return Shown(kRoom); })) << "the room dialog opens once the room is made";
  EXPECT_EQ(Modules::namePlayOnline, "AnnLee");
  EXPECT_EQ(SaveLoadData::LoadData("NetworkNamePlay", true), "AnnLee");
  EXPECT_EQ(TextAt(std::string(kRoom) + "/Frame/TextTitleMessage"), "Den (1/2)");
  EXPECT_EQ(TextAt(std::string(kRoom) + "/Frame/Competitor/NameCompetitor"), "COMPETITOR");

  // Another device joins and asks in with its name; the list comes back.
  platform::RoomClient bob, carl;
  others = {&bob, &carl};
  std::string listAtBob, kickedName;
  bool bobJoined = false, carlRefused = false;
  bob.OnCall("SendJoinRoom", [&](const platform::RemoteCall& c) { listAtBob = c.args.at(0).AsText(); });
  bob.OnCall("SendKickPlayer", [&](const platform::RemoteCall& c) {
    kickedName = c.args.at(0).AsText();
    bob.LeaveRoom();
  });
  platform::MultiplayerEvents be;
  be.joinedRoom = [&] {
    bobJoined = true;
    bob.Call("AskJoinRoom", platform::CallTarget::master, {platform::CallArg::Text("Bob")});
  };
  bob.SetEvents(be);
  bool bobInLobby = false;
  be.connectedToLobby = [&] { bobInLobby = true; };
  bob.SetEvents(be);
  bob.Connect(Address(), "v1.0", "Bob");
  ASSERT_TRUE(Until([&] { return bobInLobby; }));
  ASSERT_TRUE(bob.JoinRoom("Den"));
  ASSERT_TRUE(Until([&] { return bobJoined && !listAtBob.empty(); }));
  EXPECT_EQ(listAtBob, "AnnLee;Bob");
  ASSERT_TRUE(Until([&] { return TextAt(std::string(kRoom) + "/Frame/TextTitleMessage") == "Den (2/2)"; }));
  EXPECT_EQ(TextAt(std::string(kRoom) + "/Frame/Competitor/NameCompetitor"), "Bob");

  // Only the master kicks or starts: the same calls from the other player change nothing.
  bob.Call("SendKickPlayer", platform::CallTarget::others, {platform::CallArg::Text("AnnLee")});
  bob.Call("SendStartGame", platform::CallTarget::all);
  Until([] { return false; }, 0.5f);
  EXPECT_TRUE(NetworkMagnager::Current()->InRoom());
  EXPECT_FALSE(Modules::startViewOnline);

  // A third player finds the room full.
  platform::MultiplayerEvents ce;
  bool carlInLobby = false;
  ce.connectedToLobby = [&] { carlInLobby = true; };
  ce.joinRoomFailed = [&](const std::string&) { carlRefused = true; };
  carl.SetEvents(ce);
  carl.Connect(Address(), "v1.0", "Carl");
  ASSERT_TRUE(Until([&] { return carlInLobby; }));
  ASSERT_TRUE(carl.JoinRoom("Den"));
  EXPECT_TRUE(Until([&] { return carlRefused; }));
  EXPECT_EQ(Modules::listNamePlayer.size(), 2u);

  // The master's kick names the second player, who leaves; the master
  // leaves too and the home screen is back.
  TapOn(std::string(kRoom) + "/Frame/ButtonKick");
  ASSERT_TRUE(Until([&] { return !kickedName.empty(); }));
  EXPECT_EQ(kickedName, "Bob");
  EXPECT_TRUE(Until([&] { return !NetworkMagnager::Current()->InRoom() && !Shown(kRoom); }));
  EXPECT_TRUE(Modules::listNamePlayer.empty());
  EXPECT_TRUE(Page()->CheckNoMessageShow() || Shown(kLobby)) << "nothing of the room is left open";
}

TEST_F(RaceLobbyTest, AnOpponentGoneInTheCountdownLeavesTheQuickMatchSearching) {
  constexpr const char* kFind = "Dialogs/FindOpponentsBox";
  TapOn("MainGame/UI/UIMenu/ButtonOnline");
  // No open room: the quick match makes one and waits in it.
  ASSERT_TRUE(Until([&] { return NetworkMagnager::Current()->InRoom(); }));

  platform::RoomClient bob;
  others = {&bob};
  bool bobInLobby = false, bobJoined = false;
  platform::MultiplayerEvents be;
  be.connectedToLobby = [&] { bobInLobby = true; };
  be.joinedRoom = [&] {
    bobJoined = true;
    bob.Call("AskJoinRoom", platform::CallTarget::master, {platform::CallArg::Text("Bob")});
  };
  bob.SetEvents(be);
  bob.Connect(Address(), "v1.0", "Bob");
  ASSERT_TRUE(Until([&] { return bobInLobby; }));
  ASSERT_TRUE(bob.JoinRandomRoom());
  ASSERT_TRUE(Until([&] { return bobJoined; }));
  // Two in the room: the countdown shows.
  ASSERT_TRUE(Until([&] { return Shown(std::string(kFind) + "/Frame/NumLoading"); }));
  EXPECT_EQ(TextAt(std::string(kFind) + "/Frame/NumLoading"), "3");

  bob.LeaveRoom();
  ASSERT_TRUE(Until([&] { return !Shown(std::string(kFind) + "/Frame/NumLoading"); }));
  EXPECT_TRUE(Shown(kFind)) << "the quick match goes on";
  EXPECT_TRUE(Shown(std::string(kFind) + "/Frame/IconLoading"));
  Until([] { return false; }, 3.5f);  // past the countdown's end
  EXPECT_FALSE(Modules::startViewOnline) << "no race without an opponent";
  EXPECT_EQ(Modules::statusGame, StatusGame::menu);
  EXPECT_TRUE(Shown(kFind));
}

}  // namespace
