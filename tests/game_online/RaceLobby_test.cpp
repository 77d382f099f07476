// The room lobby and the room dialog of the whole game, headless, against
// the real zembrick-server: names are checked before anything is sent, a
// created room waits as "(1/2)", the other device's name arrives through the
// player list, a third player finds the room full, and the master's kick
// sends the other player away and closes the room (the other player's own
// kick or start is not taken). The other devices are
// bare room clients speaking the game's calls. An opponent gone in the
// countdown leaves the quick match searching on. The lobby's shown tab is
// the highlighted one.
#include "game_online/RaceFixture.h"

namespace {

constexpr const char* kLobby = "Dialogs/NetworkBox";
constexpr const char* kRoom = "Dialogs/RoomBox";

TEST_F(RaceGameTest, CreateAJoinedPlayerTheFullRoomAndTheKick) {
  TapOn("MainGame/UI/UIMenu/ButtonOnline");
  TapOn("Dialogs/FindOpponentsBox/Frame/ButtonLobby");
  ASSERT_TRUE(Until([&] { return Shown(std::string(kLobby) + "/Frame/PanelNetwork/Rooms/ContentFullA"); }))
      << "the room list shows once connected";

  // The shown panel's tab stands out; a tap on the other swaps them.
  ASSERT_TRUE(Until([&] { return !Shown("Dialogs/FindOpponentsBox"); })) << "the quick match closed";
  auto tabColour = [&](const char* tab) {
    return world.Find(std::string(kLobby) + "/Frame/" + tab)->GetComponent<engine::Image>()->color;
  };
  MessageNetwork* lobby = world.Find(kLobby)->GetComponent<MessageNetwork>();
  EXPECT_EQ(tabColour("ButtonTabRooms"), lobby->colorTabActive);
  EXPECT_EQ(tabColour("ButtonTabRanking"), lobby->colorTabIdle);
  TapOn(std::string(kLobby) + "/Frame/ButtonTabRanking");
  EXPECT_TRUE(Shown(std::string(kLobby) + "/Frame/PanelRanking"));
  EXPECT_EQ(tabColour("ButtonTabRanking"), lobby->colorTabActive);
  EXPECT_EQ(tabColour("ButtonTabRooms"), lobby->colorTabIdle);
  EXPECT_NE(lobby->colorTabActive, lobby->colorTabIdle);
  TapOn(std::string(kLobby) + "/Frame/ButtonTabRooms");
  EXPECT_TRUE(Shown(std::string(kLobby) + "/Frame/PanelNetwork"));
  EXPECT_EQ(tabColour("ButtonTabRooms"), lobby->colorTabActive);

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

TEST_F(RaceGameTest, AnOpponentGoneInTheCountdownLeavesTheQuickMatchSearching) {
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
