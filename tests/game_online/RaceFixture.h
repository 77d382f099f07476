#pragma once
// The whole game headless against the real zembrick-server on a loopback
// port, with bare room clients as the other devices (they speak the game's
// calls by hand), frames run in real time so the network moves meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/online/MessageNetwork.h"
#include "game/online/NetworkMagnager.h"
#include "game_main/MainFixture.h"
#include "platform/RoomClient.h"
#include "server/ServerProcess.h"

class RaceGameTest : public MainGameTest {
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

// Another device at its barest: a room client that answers the game's
// calls as the game itself would, and keeps what it was sent.
struct RaceOpponent {
  explicit RaceOpponent(std::string playerName) : name(std::move(playerName)) {
    using platform::CallArg;
    using platform::CallTarget;
    using platform::RemoteCall;
    platform::MultiplayerEvents ev;
    ev.connectedToLobby = [this] { inLobby = true; };
    ev.joinedRoom = [this] {
      joined = true;
      if (!client.IsMasterClient()) client.Call("AskJoinRoom", CallTarget::master, {CallArg::Text(name)});
    };
    ev.leftRoom = [this] { left = true; };
    client.SetEvents(ev);
    client.OnCall("AskJoinRoom", [this](const RemoteCall& c) {
      players.push_back(c.args.at(0).AsText());
      std::string list;
      for (const std::string& p : players) list += (list.empty() ? "" : ";") + p;
      client.Call("SendJoinRoom", CallTarget::others, {CallArg::Text(list)});
    });
    client.OnCall("SendJoinRoom", [this](const RemoteCall& c) { listText = c.args.at(0).AsText(); });
    client.OnCall("SendSyncAvatar", [this](const RemoteCall& c) { avatars.push_back(c.args.at(0).AsBytes()); });
    client.OnCall("SendNullAvatar", [this](const RemoteCall&) { ++nullAvatars; });
    // The joiner's half of the start: its own view object, then back to the master.
    client.OnCall("SendSyncServer", [this](const RemoteCall&) {
      client.CreateObject("PreSyncClient");
      client.Call("SendSyncClient", CallTarget::master);
    });
    // The master's half: the start for all.
    client.OnCall("SendSyncClient", [this](const RemoteCall&) { client.Call("SendStartGame", CallTarget::all); });
    client.OnCall("SendStartGame", [this](const RemoteCall&) { started = true; });
    client.OnCall("SendImage", [this](const RemoteCall& c) {
      if (c.sender != client.LocalActor()) images.push_back(c.args.at(0).AsBytes());
    });
  }
  void Connect(const std::string& address) { client.Connect(address, "v1.0", name); }
  // As the master: makes the room and starts the race once the game is in.
  bool MakeRoom(const std::string& room) {
    players = {name};
    return client.CreateRoom(room, 2);
  }
  void StartRace() {
    client.SetRoomOpen(false);
    client.CreateObject("PreSyncServer");
    client.Call("SendSyncServer", platform::CallTarget::others);
  }

  std::string name;
  platform::RoomClient client;
  bool inLobby = false, joined = false, left = false, started = false;
  std::vector<std::string> players;  // as the master
  std::string listText;              // as the joiner
  std::vector<std::vector<uint8_t>> avatars, images;
  int nullAvatars = 0;
};
