/*
 * Runs the two-player race session on top of platform::Multiplayer: connecting, making and joining
 * rooms, the start handshake, the live picture streams and the cleanup. Requests go out through
 * the operations, and answers return as service events or as remote calls from the other device.
 * The dialogs are found through references and told about changes. Modules::listNamePlayer holds
 * the master first and the guest second, and Modules::startViewOnline marks a running race.
 * Connect must run before remote calls can arrive, because it binds the handlers.
 */
#include "game/online/NetworkMagnager.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/PictureStore.h"
#include "game/base/GameHooks.h"
#include "game/base/GameSettings.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/online/MessageFindOpponent.h"
#include "game/online/MessageNetwork.h"
#include "game/online/MessageRoom.h"
#include "game/online/RunEffectViewEnemy.h"
#include "game/online/SendViewEnemy.h"
#include "game/online/SendViewEnemyNew.h"
#include "platform/Jpeg.h"

using engine::GameObject;
using platform::CallArg;
using platform::CallTarget;
using platform::RemoteCall;

void NetworkMagnager::Declare(engine::TypeBuilder<NetworkMagnager>& t) {
  t.Field("messageFindBox", &NetworkMagnager::messageFindBox)
      .Field("messageNetworkBox", &NetworkMagnager::messageNetworkBox)
      .Field("messageRoomBox", &NetworkMagnager::messageRoomBox)
      .Field("tranSyncServer", &NetworkMagnager::tranSyncServer)
      .Field("tranSyncClient", &NetworkMagnager::tranSyncClient)
      .Field("imageShowLive", &NetworkMagnager::imageShowLive)
      .Field("cameraRender", &NetworkMagnager::cameraRender)
      .Field("receiveImage", &NetworkMagnager::receiveImage)
      .Field("gameVersion", &NetworkMagnager::gameVersion)
      .Field("sendRate", &NetworkMagnager::sendRate)
      .Field("liveView", &NetworkMagnager::liveView)
      .Routine("StartGame", &NetworkMagnager::StartGame)
      .Routine("KickPlayer", &NetworkMagnager::KickPlayer)
      .Routine("CancelRoom", &NetworkMagnager::CancelRoom)
      .Routine("ResetRoom", &NetworkMagnager::ResetRoom);
}

NetworkMagnager* NetworkMagnager::Current() { return current_.Get(); }

// One set of counters shared by the whole program; SendStartGame zeroes it, so the numbers cover
// one race.
NetworkMagnager::LiveStats& NetworkMagnager::Stats() {
  static LiveStats stats;
  return stats;
}

// ---- service ---------------------------------------------------------------------

platform::Multiplayer* NetworkMagnager::Service() const { return platform::Multiplayer::Current(); }

std::string NetworkMagnager::ServiceAddress() {
  // linkPost is "<base>/PostScoreZR.php": the rooms live on the same server.
  std::string base = Modules::linkPost;
  // Cuts the script name together with its slash; a link without a slash stays whole.
  if (const size_t slash = base.rfind('/'); slash != std::string::npos) base.resize(slash);
  // A search from position 0 backwards can only match at the start, so this tests the prefix. The
  // 8 and 7 are the prefix lengths: https becomes wss and http becomes ws, while a base with
  // another scheme is kept as it is.
  if (base.rfind("https://", 0) == 0)
    base = "wss://" + base.substr(8);
  else if (base.rfind("http://", 0) == 0)
    base = "ws://" + base.substr(7);
  return base + "/rooms";
}

void NetworkMagnager::Connect() {
  platform::Multiplayer* mp = Service();
  if (!mp) return;
  // Handlers are bound once per service object and before connecting, so they are in place when
  // the first answer comes. A repeated Connect only refreshes the player's name and connects if
  // the link is down.
  if (bound_ != mp) {
    bound_ = mp;
    BindEvents();
    BindCalls();
    mp->SetSendRate(sendRate);
  }
  mp->SetPlayerName(Modules::namePlayOnline);
  if (!mp->IsConnected()) mp->Connect(ServiceAddress(), gameVersion, Modules::namePlayOnline);
}

bool NetworkMagnager::IsConnected() const { return Service() && Service()->IsConnected(); }
bool NetworkMagnager::InLobby() const { return Service() && Service()->InLobby(); }
bool NetworkMagnager::InRoom() const { return Service() && Service()->InRoom(); }
int NetworkMagnager::PlayerCount() const { return Service() ? static_cast<int>(Service()->Players().size()) : 0; }

void NetworkMagnager::OnCreate() {
  current_ = this;
  liveView = GameSettings::Get("race.live_view");
  Modules::networkManager = gameObject();
}

void NetworkMagnager::OnDestroy() {
  if (platform::Multiplayer* mp = Service(); mp && bound_ == mp) {
    // The events are emptied before leaving, so the service's answer does not run ResetRoom on a
    // component that is being destroyed.
    mp->SetEvents({});
    if (mp->InRoom()) mp->LeaveRoom();
  }
  bound_ = nullptr;
  // Clears the shared reference only if it still points here; a newer manager that has registered
  // itself stays current.
  if (current_.Get() == this) current_.Reset();
}

// ---- operations ------------------------------------------------------------------

bool NetworkMagnager::CreateRoom(const std::string& name, bool forQuickMatch) {
  platform::Multiplayer* mp = Service();
  if (!mp) return false;
  mp->SetPlayerName(Modules::namePlayOnline);
  // Set before the request, because OnCreatedRoom and OnJoinedRoom read it to tell a quick match
  // from a room chosen in the lobby.
  quickMatchRoom_ = forQuickMatch;
  return mp->CreateRoom(name, 2);
}

bool NetworkMagnager::JoinRoom(const std::string& name) {
  platform::Multiplayer* mp = Service();
  if (!mp) return false;
  mp->SetPlayerName(Modules::namePlayOnline);
  quickMatchRoom_ = false;
  return mp->JoinRoom(name);
}

bool NetworkMagnager::JoinRandomRoom(bool forQuickMatch) {
  platform::Multiplayer* mp = Service();
  if (!mp) return false;
  mp->SetPlayerName(Modules::namePlayOnline);
  quickMatchRoom_ = forQuickMatch;
  return mp->JoinRandomRoom();
}

// First step of the start handshake. The master makes its stream and calls SendSyncServer; the
// guest binds a reader, makes its own stream and answers with SendSyncClient; the master binds its
// reader and sends SendStartGame to both. Each step waits for the previous one, so the run begins
// with both directions set up.
void NetworkMagnager::StartGame() {
  platform::Multiplayer* mp = Service();
  // Both devices count down; only the master's start acts, once per room.
  if (!mp || !mp->IsMasterClient() || started_ || mp->Players().size() < 2) return;
  started_ = true;
  mp->SetRoomOpen(false);
  // The object has to be announced before the call below: the guest's SendSyncServer looks for the
  // copy that OnObjectCreated makes from it.
  const int view = mp->CreateObject("PreSyncServer");
  syncWrite = MakeStreamObject(tranSyncServer, view);
  BeginWriter(syncWrite.Get(), view);
  mp->Call("SendSyncServer", CallTarget::others);
}

void NetworkMagnager::SyncAvatar() {
  platform::Multiplayer* mp = Service();
  if (!mp || mp->Players().size() < 2) return;
  // The player's own picture travels as a JPEG of quality 80. With no picture stored, or when
  // encoding fails, SendNullAvatar goes out instead, so the opponent's dialog still gets its
  // update.
  const engine::StoredPicture* own =
      Modules::fbMyAvatar.empty() ? nullptr : engine::PictureStore::Find(Modules::fbMyAvatar);
  std::vector<uint8_t> jpeg;
  if (own && platform::EncodeJpeg(own->rgba, own->width, own->height, 80, jpeg, nullptr)) {
    mp->Call("SendSyncAvatar", CallTarget::others, {CallArg::Bytes(std::move(jpeg))});
    return;
  }
  mp->Call("SendNullAvatar", CallTarget::others);
}

void NetworkMagnager::KickPlayer() {
  platform::Multiplayer* mp = Service();
  if (!mp || !mp->IsMasterClient() || Modules::listNamePlayer.size() < 2) return;
  // The call carries the guest's name, and the receiver leaves if that name is its own. The
  // guest's departure then comes back as an ordinary service event.
  mp->Call("SendKickPlayer", CallTarget::others, {CallArg::Text(Modules::listNamePlayer[1])});
}

void NetworkMagnager::CancelRoom() {
  platform::Multiplayer* mp = Service();
  if (mp && mp->InRoom() && mp->LeaveRoom()) return;  // the reset follows the service's answer
  // Nothing to leave (the connection is gone): a race still gets its end.
  if (Modules::startViewOnline) ResetRoom();
}

// The common end of a room, reached after leaving it or after losing the connection. During a race
// it also brings up the result view; outside one it only clears the session and closes the
// dialogs.
void NetworkMagnager::ResetRoom() {
  DestroyStreams();
  UiControl::SetActive(cameraRender.Get(), false);
  Modules::listNamePlayer.clear();
  started_ = false;
  if (Modules::startViewOnline) {
    // The panel shows a second after the run starts; a race that ends
    // sooner still shows its result.
    UiControl::SetActive(Modules::panelViewEnemy.Get(), true);
    if (RunEffectViewEnemy* effect = Effect()) effect->StartView(false);
  }
  if (GameHooks::enablePause) GameHooks::enablePause(true);
  if (GameObject* find = messageFindBox.Get()) find->SetActive(false);
  if (MessageRoom* room = RoomDialog(); room && room->gameObject()->activeInHierarchy())
    UiControl::CloseBox(room->gameObject());
}

// Joins the entries with the separator between them: {Ann, Bob} with ';' gives "Ann;Bob". An empty
// list gives an empty string.
std::string NetworkMagnager::ImportDataArray(const std::vector<std::string>& listInput, char charSplit) {
  std::string out;
  for (size_t i = 0; i < listInput.size(); ++i) {
    if (i) out += charSplit;
    out += listInput[i];
  }
  return out;
}

// Splits at each separator and keeps empty parts: "Ann;Bob" gives two entries and "a;;b" gives
// three, the middle one empty. Empty input gives one empty entry, not an empty list.
std::vector<std::string> NetworkMagnager::ExportDataArray(const std::string& dataInput, char charSplit) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t at = dataInput.find(charSplit, start);
    out.push_back(dataInput.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return out;
}

// ---- service events ----------------------------------------------------------------

void NetworkMagnager::BindEvents() {
  platform::MultiplayerEvents ev;
  // The handlers keep a Ref instead of a plain pointer and look it up on each call, so an event
  // that comes after the manager is gone does nothing.
  const engine::Ref<NetworkMagnager> self(this);
  // Turns a member function into a callback of whatever signature the event has: the inner lambda
  // takes any arguments and forwards them to the method.
  auto with = [self](auto f) {
    return [self, f](auto&&... args) {
      if (NetworkMagnager* n = self.Get()) (n->*f)(std::forward<decltype(args)>(args)...);
    };
  };
  ev.createdRoom = with(&NetworkMagnager::OnCreatedRoom);
  ev.joinedRoom = with(&NetworkMagnager::OnJoinedRoom);
  ev.leftRoom = with(&NetworkMagnager::OnLeftRoom);
  ev.randomJoinFailed = with(&NetworkMagnager::OnRandomJoinFailed);
  // Both failure events end in OnJoinFailed; the added flag tells it whether creating or joining
  // failed, which picks the message shown.
  ev.createRoomFailed = [self](const std::string& why) {
    if (NetworkMagnager* n = self.Get()) n->OnJoinFailed(why, true);
  };
  ev.joinRoomFailed = [self](const std::string& why) {
    if (NetworkMagnager* n = self.Get()) n->OnJoinFailed(why, false);
  };
  ev.otherPlayerDisconnected = [self](const platform::RoomPlayer&) {
    if (NetworkMagnager* n = self.Get()) n->OnOtherPlayerDisconnected();
  };
  ev.disconnected = with(&NetworkMagnager::OnDisconnected);
  ev.objectCreated = with(&NetworkMagnager::OnObjectCreated);
  ev.roomListUpdated = [self] {
    if (NetworkMagnager* n = self.Get())
      if (MessageNetwork* lobby = n->Lobby(); lobby && lobby->gameObject()->activeInHierarchy()) lobby->UpdateRooms();
  };
  bound_->SetEvents(std::move(ev));
}

void NetworkMagnager::OnCreatedRoom() {
  MessageFindOpponent* find = FindDialog();
  // The player may have closed the search while the request was on its way; the room is then left
  // again instead of waiting for an opponent nobody wants.
  if (quickMatchRoom_ && (!find || find->isClose)) {
    Service()->LeaveRoom();
    return;
  }
  // The creator takes entry 0. AskJoinRoom appends the guest behind it, and MessageRoom and
  // KickPlayer rely on that order.
  Modules::listNamePlayer = {Modules::namePlayOnline};
}

void NetworkMagnager::OnJoinedRoom() {
  platform::Multiplayer* mp = Service();
  started_ = false;
  MessageFindOpponent* find = FindDialog();
  if (quickMatchRoom_ && (!find || find->isClose)) {
    mp->LeaveRoom();
    return;
  }
  // A guest reports its name to the master, which adds it and sends the full list back. The master
  // needs no such call, since OnCreatedRoom has already entered its name.
  if (!mp->IsMasterClient()) mp->Call("AskJoinRoom", CallTarget::master, {CallArg::Text(Modules::namePlayOnline)});
  if (!quickMatchRoom_)
    if (MessageNetwork* lobby = Lobby(); lobby && lobby->gameObject()->activeInHierarchy()) lobby->JoinedRoom();
  if (MessageRoom* room = RoomDialog(); room && room->gameObject()->activeInHierarchy()) room->UpdateStatus();
}

// Gives up a room in which the player is alone and no race runs, so that the quick match can look
// for another. Returns false if that does not apply or the service refuses to leave; the caller
// then has to end the room the usual way.
bool NetworkMagnager::LeaveToSearchAgain() {
  platform::Multiplayer* mp = Service();
  if (!mp || !mp->InRoom() || mp->Players().size() >= 2 || Modules::startViewOnline) return false;
  // Holds the result of the request, so a refused leave does not make a later OnLeftRoom take the
  // search branch.
  searchAgain_ = mp->LeaveRoom();
  return searchAgain_;
}

void NetworkMagnager::OnLeftRoom() {
  // Clears the same session state as ResetRoom but leaves the dialogs alone: a full reset would
  // hide the search dialog while the search goes on.
  if (searchAgain_) {
    searchAgain_ = false;
    DestroyStreams();
    Modules::listNamePlayer.clear();
    started_ = false;
    return;
  }
  ResetRoom();
}

void NetworkMagnager::OnRandomJoinFailed() {
  MessageFindOpponent* find = FindDialog();
  if (quickMatchRoom_) {
    // No open room: make one and wait for an opponent there.
    if (find && !find->isClose && find->gameObject()->activeInHierarchy()) CreateRoom("", true);
    return;
  }
  if (MessageNetwork* lobby = Lobby(); lobby && lobby->gameObject()->activeInHierarchy())
    lobby->RequestFailed("raceNoRoomFound");
}

void NetworkMagnager::OnJoinFailed(const std::string& why, bool create) {
  engine::Log("race: " + std::string(create ? "room not made: " : "room not joined: ") + why);
  MessageNetwork* lobby = Lobby();
  // The messages belong to the lobby, so a failure that comes when it is hidden is only logged.
  if (!lobby || !lobby->gameObject()->activeInHierarchy()) return;
  if (create)
    lobby->RequestFailed("raceRoomNameTaken");
  else
    lobby->RequestFailed("raceRoomStarted");
}

void NetworkMagnager::OnOtherPlayerDisconnected() {
  // An opponent gone before the race leaves a quick match searching on:
  // the player asked for a race, not for that opponent.
  if (MessageFindOpponent* find = FindDialog();
      !Modules::startViewOnline && !started_ && find && !find->isClose && find->gameObject()->activeInHierarchy()) {
    if (LeaveToSearchAgain()) {
      find->OpponentLeft();
      return;
    }
  }
  if (Modules::startViewOnline) {
    if (RunEffectViewEnemy* effect = Effect()) {
      // The panel may not be showing yet this early in a race, so it is activated before its
      // effect starts.
      UiControl::SetActive(Modules::panelViewEnemy.Get(), true);
      effect->StartView(true);
    }
  }
  // Reached when no search goes on. The service's answer leads through OnLeftRoom to ResetRoom,
  // which does the remaining cleanup.
  Service()->LeaveRoom();
}

void NetworkMagnager::OnDisconnected(const std::string& why) {
  engine::Log("race: the room service is gone (" + why + ")");
  // A race broken before its result; once the result is decided, a lost
  // connection changes nothing.
  RunEffectViewEnemy* effect = Effect();
  if (Modules::startViewOnline && !(effect && effect->statusRun)) Modules::failNow += 1;
  const bool wasRacing = Modules::startViewOnline;
  MessageFindOpponent* find = FindDialog();
  // Taken before ServiceDown is called, so the choice below rests on the dialog as it stood when
  // the connection broke and not on what ServiceDown did to it.
  const bool findShown = find && find->gameObject()->activeInHierarchy() && !find->isClose;
  if (findShown) find->ServiceDown();
  if (MessageNetwork* lobby = Lobby(); lobby && lobby->gameObject()->activeInHierarchy()) lobby->ServiceDown();
  // The quick-match dialog closes itself after saying why; the reset would
  // hide it at once.
  if (findShown && !wasRacing) {
    // The same cleanup as in OnLeftRoom's search branch: streams, names and the start flag go, and
    // the dialog stays visible with its message.
    DestroyStreams();
    Modules::listNamePlayer.clear();
    started_ = false;
    return;
  }
  ResetRoom();
}

// Makes the local counterpart of an object the other device created. The copy gets the sender's
// view number but is not started here; SendSyncServer or SendSyncClient finds it by name later and
// binds it as the reader.
void NetworkMagnager::OnObjectCreated(int view, const std::string& templateName, int) {
  // Only the two stream templates: a peer names nothing else for us to make.
  if (templateName == "PreSyncServer")
    MakeStreamObject(tranSyncServer, view);
  else if (templateName == "PreSyncClient")
    MakeStreamObject(tranSyncClient, view);
  else
    engine::Log("race: the opponent asked for an unknown object \"" + templateName + "\"");
}

// ---- remote calls ------------------------------------------------------------------

void NetworkMagnager::BindCalls() {
  const engine::Ref<NetworkMagnager> self(this);
  // Maps each remote call's name to its handler. The strings must match those passed to Call,
  // since the two devices find each other's handlers by name only; a handler missing here would
  // leave its call unanswered.
  const std::pair<const char*, void (NetworkMagnager::*)(const RemoteCall&)> calls[] = {
      {"AskJoinRoom", &NetworkMagnager::AskJoinRoom},
      {"SendJoinRoom", &NetworkMagnager::SendJoinRoom},
      {"SendKickPlayer", &NetworkMagnager::SendKickPlayer},
      {"SendSyncAvatar", &NetworkMagnager::SendSyncAvatar},
      {"SendNullAvatar", &NetworkMagnager::SendNullAvatar},
      {"SendSyncServer", &NetworkMagnager::SendSyncServer},
      {"SendSyncClient", &NetworkMagnager::SendSyncClient},
      {"SendStartGame", &NetworkMagnager::SendStartGame},
      {"SendImage", &NetworkMagnager::SendImage}};
  for (const auto& entry : calls) {
    // Named copies: clang 14 cannot capture a structured binding.
    const std::string callName = entry.first;
    const auto handler = entry.second;
    // An argument of the wrong kind makes the handler throw std::invalid_argument. Catching it
    // here drops that one call with a log line, and the session goes on.
    bound_->OnCall(callName, [self, handler, callName](const RemoteCall& call) {
      NetworkMagnager* n = self.Get();
      if (!n) return;
      try {
        (n->*handler)(call);
      } catch (const std::invalid_argument& e) {
        engine::Log("race: " + callName + " came with wrong arguments (" + e.what() + ")");
      }
    });
  }
}

// Compares the sender with the room's current master. It guards the calls that decide for both
// players: the name list, the kick, the stream setup and the start.
bool NetworkMagnager::FromMaster(const RemoteCall& call) const {
  platform::Multiplayer* mp = Service();
  if (mp && call.sender == mp->MasterActor()) return true;
  engine::Log("race: " + call.name + " from a player who is not the room's master is ignored");
  return false;
}

void NetworkMagnager::AskJoinRoom(const RemoteCall& call) {
  platform::Multiplayer* mp = Service();
  if (!mp->IsMasterClient() || call.args.empty()) return;
  // The master owns the list: it appends the guest and sends the whole list out, so both devices
  // hold the same order. With Ann as master and Bob joining, both end up with {Ann, Bob}.
  Modules::listNamePlayer.push_back(call.args[0].AsText());
  mp->Call("SendJoinRoom", CallTarget::others, {CallArg::Text(ImportDataArray(Modules::listNamePlayer, ';'))});
  if (MessageRoom* room = RoomDialog(); room && room->gameObject()->activeInHierarchy()) room->UpdateStatus();
}

void NetworkMagnager::SendJoinRoom(const RemoteCall& call) {
  if (!FromMaster(call) || call.args.empty()) return;
  // Replaces the local list instead of adding to it, so a repeated call leaves no duplicates.
  Modules::listNamePlayer = ExportDataArray(call.args[0].AsText(), ';');
  if (MessageRoom* room = RoomDialog(); room && room->gameObject()->activeInHierarchy()) room->UpdateStatus();
}

void NetworkMagnager::SendKickPlayer(const RemoteCall& call) {
  if (!FromMaster(call) || call.args.empty()) return;
  // The call goes to the others only, so a master who happens to have the same name as the guest
  // does not remove itself.
  if (call.args[0].AsText() == Modules::namePlayOnline) Service()->LeaveRoom();
}

void NetworkMagnager::SendSyncAvatar(const RemoteCall& call) {
  if (call.args.empty()) return;
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  std::string why;
  // An avatar is small: 256 pixels a side at most.
  if (platform::DecodeJpeg(call.args[0].AsBytes(), rgba, w, h, &why, 256) &&
      engine::PictureStore::Set(receiveImage, w, h, std::move(rgba))) {
    Modules::fbEnemyAvatar = receiveImage;
  } else {
    engine::Log("race: the opponent's avatar is not a picture (" + why + ")");
    Modules::fbEnemyAvatar.clear();
  }
  if (MessageFindOpponent* find = FindDialog()) find->UpdateAvatarEnemy();
}

void NetworkMagnager::SendNullAvatar(const RemoteCall&) {
  if (MessageFindOpponent* find = FindDialog()) find->UpdateAvatarEnemy();
}

// The guest's half of the handshake: it reads from the master's stream and writes to its own. The
// answer goes out last, after both ends are set up on this device.
void NetworkMagnager::SendSyncServer(const RemoteCall& call) {
  if (!FromMaster(call)) return;
  platform::Multiplayer* mp = Service();
  syncRead = FindStreamObject("PreSyncServer(Clone)");
  BindReader(syncRead.Get());
  const int view = mp->CreateObject("PreSyncClient");
  syncWrite = MakeStreamObject(tranSyncClient, view);
  BeginWriter(syncWrite.Get(), view);
  mp->Call("SendSyncClient", CallTarget::master);
}

void NetworkMagnager::SendSyncClient(const RemoteCall&) {
  platform::Multiplayer* mp = Service();
  if (!mp->IsMasterClient()) return;
  // The master's own stream is named after PreSyncServer, so searching for the client name finds
  // the guest's copy and not its own writer.
  syncRead = FindStreamObject("PreSyncClient(Clone)");
  BindReader(syncRead.Get());
  // Sent to all, the master included, so both devices start the race through the same handler.
  mp->Call("SendStartGame", CallTarget::all);
}

void NetworkMagnager::SendStartGame(const RemoteCall& call) {
  // A second start call during a race is ignored; it would otherwise zero the counters and start
  // the run again.
  if (!FromMaster(call) || Modules::startViewOnline) return;
  Stats() = LiveStats{};
  if (RunEffectViewEnemy* effect = Effect()) effect->ResetView();
  UiControl::SetActive(cameraRender.Get(), true);
  // Set before the hook runs, so whatever the hook starts already sees an online race.
  Modules::startViewOnline = true;
  if (GameHooks::startRaceRun) GameHooks::startRaceRun();
  if (GameObject* find = messageFindBox.Get()) find->SetActive(false);
  if (MessageRoom* room = RoomDialog(); room && room->gameObject()->activeInHierarchy())
    room->gameObject()->SetActive(false);
  engine::Log("race: started");
}

void NetworkMagnager::SendImage(const RemoteCall& call) {
  platform::Multiplayer* mp = Service();
  // Sent to all: this device's own frames come back too, and are not the opponent's.
  if (call.args.empty() || call.sender == mp->LocalActor()) return;
  // Until a reader is bound, and again after DestroyStreams, syncRead is empty and incoming frames
  // are dropped.
  GameObject* reader = syncRead.Get();
  if (auto* s = reader ? reader->GetComponent<SendViewEnemy>() : nullptr) s->SendImage(call.args[0].AsBytes());
}

// ---- stream objects ------------------------------------------------------------------

GameObject* NetworkMagnager::MakeStreamObject(const ObjRef& tmpl, int view) {
  GameObject* t = tmpl.Get();
  // A view number of 0 means there is no object to stand for, so no copy is made; BeginWriter and
  // BindReader accept the null that results.
  if (!t || view == 0) return nullptr;
  GameObject* copy = world().Instantiate(t, gameObject());
  copy->SetActive(true);
  // The number goes to whichever stream components the copy has, because BindReader later takes it
  // from there.
  if (auto* s = copy->GetComponent<SendViewEnemyNew>()) s->viewNumber = view;
  if (auto* s = copy->GetComponent<SendViewEnemy>()) s->viewNumber = view;
  return copy;
}

GameObject* NetworkMagnager::FindStreamObject(const std::string& name) const {
  // The newest copy of that name: an older one may still wait for its destroy.
  GameObject* found = nullptr;
  for (engine::Transform* child : transform().children())
    if (child->gameObject()->name == name && child->gameObject()->activeSelf()) found = child->gameObject();
  return found;
}

// With liveView set to "calls" the SendViewEnemy component writes; any other value selects
// SendViewEnemyNew. Only one of them is started, so frames are not sent twice.
void NetworkMagnager::BeginWriter(GameObject* object, int view) {
  if (!object) return;
  // One way out, as the setting says; the reader takes either.
  if (liveView == "calls") {
    if (auto* s = object->GetComponent<SendViewEnemy>()) s->Begin(view, true, imageShowLive.Get());
  } else if (auto* s = object->GetComponent<SendViewEnemyNew>()) {
    s->Begin(view, true, imageShowLive.Get());
  }
}

void NetworkMagnager::BindReader(GameObject* object) {
  if (!object) return;
  // The opponent's liveView setting is not known here, so both components are started as readers;
  // the false marks the reading side, where BeginWriter passes true.
  if (auto* s = object->GetComponent<SendViewEnemyNew>()) s->Begin(s->viewNumber, false, imageShowLive.Get());
  if (auto* s = object->GetComponent<SendViewEnemy>()) s->Begin(s->viewNumber, false, imageShowLive.Get());
}

void NetworkMagnager::DestroyStreams() {
  // The streams are collected first and destroyed afterwards, so the list of children is not
  // changed while it is being walked.
  std::vector<GameObject*> streams;
  for (engine::Transform* child : transform().children())
    if (child->gameObject()->GetComponent<SendViewEnemyNew>() || child->gameObject()->GetComponent<SendViewEnemy>())
      streams.push_back(child->gameObject());
  for (GameObject* o : streams) {
    // Switched off at once because the destroy may come later: FindStreamObject skips inactive
    // copies and so does not pick an old stream for a new race.
    o->SetActive(false);
    world().Destroy(o);
  }
  syncWrite.Reset();
  syncRead.Reset();
}

// Returns null when the box is not set or lacks the component, so callers check the result. Lobby,
// RoomDialog and Effect follow the same rule.
MessageFindOpponent* NetworkMagnager::FindDialog() const {
  GameObject* o = messageFindBox.Get();
  return o ? o->GetComponent<MessageFindOpponent>() : nullptr;
}

MessageNetwork* NetworkMagnager::Lobby() const {
  GameObject* o = messageNetworkBox.Get();
  return o ? o->GetComponent<MessageNetwork>() : nullptr;
}

MessageRoom* NetworkMagnager::RoomDialog() const {
  GameObject* o = messageRoomBox.Get();
  return o ? o->GetComponent<MessageRoom>() : nullptr;
}

RunEffectViewEnemy* NetworkMagnager::Effect() const {
  // The result view sits on a panel held by Modules, not on one of this component's own
  // references.
  GameObject* o = Modules::panelViewEnemy.Get();
  return o ? o->GetComponent<RunEffectViewEnemy>() : nullptr;
}
