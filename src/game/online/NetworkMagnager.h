#pragma once
// The race protocol: one object of the main scene that talks to the room
// service (platform::Multiplayer) for every race dialog. It connects, keeps
// the room's player list, answers the remote calls, starts the race with the
// master's handshake ("SendSyncServer" -> "SendSyncClient" ->
// "SendStartGame"), makes the two live-view stream objects, and ends the race
// when a device leaves: the one that leaves loses, the one left wins.
//
// Sections: fields | service | operations | service events | remote calls.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "platform/Multiplayer.h"

class MessageFindOpponent;
class MessageNetwork;
class MessageRoom;
class RunEffectViewEnemy;

class NetworkMagnager : public engine::Component {
  ZEM_COMPONENT(NetworkMagnager)
  static void Declare(engine::TypeBuilder<NetworkMagnager>& t);

  using ObjRef = engine::Ref<engine::GameObject>;

  // ---- fields
  ObjRef messageFindBox;                         // quick-match dialog
  ObjRef messageNetworkBox;                      // the lobby
  ObjRef messageRoomBox;                         // the room dialog
  ObjRef tranSyncServer, tranSyncClient;         // stream templates "PreSyncServer", "PreSyncClient"
  ObjRef imageShowLive;                          // shows the opponent's view
  ObjRef cameraRender;                           // renders this device's view into the stream texture
  ObjRef syncWrite, syncRead;                    // this device's writer, the opponent's object
  std::string receiveImage = "raceEnemyAvatar";  // stored picture of the opponent's avatar
  std::string gameVersion = "v1.0";
  int sendRate = 10;  // stream send ticks per second
  // How the live view travels: "stream" (a state stream per player) or
  // "calls" ("SendImage" remote calls); from the setting race.live_view.
  std::string liveView = "stream";

  // The object of the scene, or null.
  static NetworkMagnager* Current();

  // ---- service
  // The service of the process; null when the game has none (tests, tools).
  platform::Multiplayer* Service() const;
  // The rooms address: the score service's host at /rooms over WebSocket.
  static std::string ServiceAddress();
  // Connects with the game version unless connected (the name is sent).
  void Connect();
  bool IsConnected() const;
  bool InLobby() const;
  bool InRoom() const;
  int PlayerCount() const;

  // ---- operations
  void StartGame();  // master only, with two players
  void SyncAvatar();
  void KickPlayer();
  void CancelRoom();  // leaves the room when in one
  void ResetRoom();
  // Room requests of the dialogs; the quick match marks its own, so only a
  // room it asked for is left again when its dialog was closed meanwhile.
  bool CreateRoom(const std::string& name, bool forQuickMatch);
  bool JoinRoom(const std::string& name);
  bool JoinRandomRoom(bool forQuickMatch);
  // The quick match leaves the room it waits in alone, to look again: two
  // players who searched at the same moment each made a room of their own.
  // The dialog stays open.
  bool LeaveToSearchAgain();

  // The player list on the wire: joined with `charSplit`, no trailing one;
  // split keeps every part.
  static std::string ImportDataArray(const std::vector<std::string>& listInput, char charSplit);
  static std::vector<std::string> ExportDataArray(const std::string& dataInput, char charSplit);

  // Live-view figures of the current or last race (frames and bytes).
  struct LiveStats {
    int framesSent = 0, framesShown = 0, framesNonBlank = 0;
    long long bytesSent = 0;
    int result = 0;  // 1 won, 2 lost, 0 not decided
  };
  static LiveStats& Stats();

  void OnCreate() override;
  void OnDestroy() override;

 private:
  // ---- service events
  void BindEvents();
  void OnCreatedRoom();
  void OnJoinedRoom();
  void OnLeftRoom();
  void OnRandomJoinFailed();
  void OnJoinFailed(const std::string& why, bool create);
  void OnOtherPlayerDisconnected();
  void OnDisconnected(const std::string& why);
  void OnObjectCreated(int view, const std::string& templateName, int owner);

  // ---- remote calls
  void BindCalls();
  bool FromMaster(const platform::RemoteCall& call) const;
  void AskJoinRoom(const platform::RemoteCall& call);
  void SendJoinRoom(const platform::RemoteCall& call);
  void SendKickPlayer(const platform::RemoteCall& call);
  void SendSyncAvatar(const platform::RemoteCall& call);
  void SendNullAvatar(const platform::RemoteCall& call);
  void SendSyncServer(const platform::RemoteCall& call);
  void SendSyncClient(const platform::RemoteCall& call);
  void SendStartGame(const platform::RemoteCall& call);
  void SendImage(const platform::RemoteCall& call);

  engine::GameObject* MakeStreamObject(const ObjRef& tmpl, int view);
  engine::GameObject* FindStreamObject(const std::string& name) const;
  void BeginWriter(engine::GameObject* object, int view);
  void BindReader(engine::GameObject* object);
  void DestroyStreams();
  MessageFindOpponent* FindDialog() const;
  MessageNetwork* Lobby() const;
  MessageRoom* RoomDialog() const;
  RunEffectViewEnemy* Effect() const;

  platform::Multiplayer* bound_ = nullptr;
  bool quickMatchRoom_ = false;  // the room being made or joined was asked by the quick match
  bool started_ = false;         // the handshake of this room began
  bool searchAgain_ = false;     // the room is left to search again, not ended
  static inline engine::Ref<NetworkMagnager> current_;
};
