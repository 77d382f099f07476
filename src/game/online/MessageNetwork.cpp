/*
 * Drives the lobby box with its two tabs, the open rooms and the race ranking. CallStart prepares
 * the fields, connects and starts a repeating UpdateRooms, which rebuilds the room rows from the
 * service's list. The create and join buttons first pass the typed names through CheckedName, then
 * ask NetworkMagnager; JoinedRoom swaps this box for the room's box. The ranking tab posts the
 * player's record and fetches the list after that, with each wait done by a timed check. Hiding
 * the box cancels whatever is still pending.
 */
#include "game/online/MessageNetwork.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/base/GameAudio.h"
#include "game/base/GameTexts.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/online/ButtonRoom.h"
#include "game/online/MessageRoom.h"
#include "game/online/NetworkMagnager.h"
#include "game/online/OnlineNames.h"
#include "game/online/PostRecord.h"
#include "game/presentation/TextLoading.h"
#include "platform/Http.h"

using engine::GameObject;

void MessageNetwork::Declare(engine::TypeBuilder<MessageNetwork>& t) {
  t.Field("contentFullA", &MessageNetwork::contentFullA)
      .Field("loadingTextA", &MessageNetwork::loadingTextA)
      .Field("contentFullB", &MessageNetwork::contentFullB)
      .Field("loadingTextB", &MessageNetwork::loadingTextB)
      .Field("inputNamePlay", &MessageNetwork::inputNamePlay)
      .Field("inputNameRoom", &MessageNetwork::inputNameRoom)
      .Field("contentListRoom", &MessageNetwork::contentListRoom)
      .Field("quickMessageBox", &MessageNetwork::quickMessageBox)
      .Field("textContentMessage", &MessageNetwork::textContentMessage)
      .Field("colorWrong", &MessageNetwork::colorWrong)
      .Field("panelNetwork", &MessageNetwork::panelNetwork)
      .Field("panelRanking", &MessageNetwork::panelRanking)
      .Field("listTempMultiPlayer", &MessageNetwork::listTempMultiPlayer)
      .Field("pointListMultiPlayer", &MessageNetwork::pointListMultiPlayer)
      .Field("roomBox", &MessageNetwork::roomBox)
      .Field("textTitle", &MessageNetwork::textTitle)
      .Field("textNamePlay", &MessageNetwork::textNamePlay)
      .Field("textNameRoom", &MessageNetwork::textNameRoom)
      .Field("textCreate", &MessageNetwork::textCreate)
      .Field("textJoinRandom", &MessageNetwork::textJoinRandom)
      .Field("textTabRooms", &MessageNetwork::textTabRooms)
      .Field("textTabRanking", &MessageNetwork::textTabRanking)
      .Field("textNoRooms", &MessageNetwork::textNoRooms)
      .Field("tabRooms", &MessageNetwork::tabRooms)
      .Field("tabRanking", &MessageNetwork::tabRanking)
      .Field("colorTabActive", &MessageNetwork::colorTabActive)
      .Field("colorTabIdle", &MessageNetwork::colorTabIdle)
      .Field("colorTabTextActive", &MessageNetwork::colorTabTextActive)
      .Field("colorTabTextIdle", &MessageNetwork::colorTabTextIdle)
      .Field("maxRooms", &MessageNetwork::maxRooms)
      .Routine("CallStart", &MessageNetwork::CallStart)
      .Routine("UpdateRooms", &MessageNetwork::UpdateRooms)
      .Routine("ButtonCreateRoom", &MessageNetwork::ButtonCreateRoom)
      .Routine("ButtonJoinRandom", &MessageNetwork::ButtonJoinRandom)
      .Routine("ButtonNetwork", &MessageNetwork::ButtonNetwork)
      .Routine("ButtonRanking", &MessageNetwork::ButtonRanking)
      .Routine("ButtonCloseBox", &MessageNetwork::ButtonCloseBox)
      .Routine("HideQuickMessage", &MessageNetwork::HideQuickMessage)
      .Routine("ResetColorPlay", &MessageNetwork::ResetColorPlay)
      .Routine("ResetColorRoom", &MessageNetwork::ResetColorRoom)
      .Routine("PostScoreWorld", &MessageNetwork::PostScoreWorld)
      .Routine("CheckPost", &MessageNetwork::CheckPost)
      .Routine("CheckMultiplayerList", &MessageNetwork::CheckMultiplayerList)
      .Routine("CloseAfterDown", &MessageNetwork::CloseAfterDown);
}

namespace {
// Null both for an unset reference and for an object without an input field, so callers test one
// pointer.
engine::InputField* Field(const engine::Ref<GameObject>& o) {
  return o ? o->GetComponent<engine::InputField>() : nullptr;
}
void SetPlaceholderColor(engine::InputField* f, const engine::Color& c) {
  if (!f) return;
  // The colour is set in the field and on the placeholder text itself, so the change shows on the
  // text already there.
  f->placeholderColor = c;
  if (engine::Text* p = f->placeholder.Get()) p->color = c;
}
}  // namespace

void MessageNetwork::ChangeLanguage() {
  const std::pair<const ObjRef*, const char*> labels[] = {
      {&textTitle, "captionNetwork"},      {&textNamePlay, "raceNamePlayer"},         {&textNameRoom, "raceNameRoom"},
      {&textCreate, "raceButtonCreate"},   {&textJoinRandom, "raceButtonJoinRandom"}, {&textTabRooms, "raceTabRooms"},
      {&textTabRanking, "raceTabRanking"}, {&textNoRooms, "raceNoRoomsYet"}};
  // A key without a translation leaves the label with the text it has.
  for (const auto& [label, key] : labels)
    if (GameTexts::Has(key)) UiControl::SetLocalized(label->Get(), key);
}

// Puts the box into its waiting state each time it opens: saved names filled in, loading text on,
// rooms tab in front. The room content stays hidden until UpdateRooms finds a connection.
void MessageNetwork::CallStart() {
  ChangeLanguage();
  if (engine::InputField* f = Field(inputNamePlay)) {
    f->SetText(Modules::namePlayOnline);
    // Kept for ResetColorPlay, which brings it back after a rejected name.
    originColorPlay = f->placeholderColor;
  }
  if (engine::InputField* f = Field(inputNameRoom)) {
    f->SetText(Modules::nameRoomOnline);
    originColorRoom = f->placeholderColor;
  }
  // Makes the first connected UpdateRooms swap the loading text for the content again.
  shownList_ = false;
  UiControl::SetActive(contentFullA.Get(), false);
  UiControl::SetActive(loadingTextA.Get(), true);
  if (GameObject* loading = loadingTextA.Get())
    loading->ForEachComponentInChildren<TextLoading>([](TextLoading* t) { t->CallStart(); });
  UiControl::SetActive(quickMessageBox.Get(), false);
  ShowTab(true);
  NetworkMagnager* net = NetworkMagnager::Current();
  if (!net || !net->Service()) {
    ServiceDown();
    return;
  }
  net->Connect();
  // A second opening would otherwise leave two repeating timers. The first run is due without
  // delay, the next ones every 3 seconds.
  CancelInvoke("UpdateRooms");
  InvokeRepeating("UpdateRooms", 0.0f, 3.0f);
}

void MessageNetwork::UpdateRooms() {
  NetworkMagnager* net = NetworkMagnager::Current();
  platform::Multiplayer* mp = net ? net->Service() : nullptr;
  // Not connected yet: the loading text stays and the next repeat looks again.
  if (!mp || !mp->IsConnected()) return;
  if (!shownList_) {
    shownList_ = true;
    UiControl::SetActive(loadingTextA.Get(), false);
    UiControl::SetActive(contentFullA.Get(), true);
  }
  // Inside a room the rows are left as they are.
  if (mp->InRoom()) return;
  GameObject* content = contentListRoom.Get();
  // "Item" is the row that the others are copied from. It has to stay a direct child of the
  // content, and without it no rows are built.
  engine::Transform* itemAt = content ? content->transform().Find("Item") : nullptr;
  GameObject* item = itemAt ? itemAt->gameObject() : nullptr;
  if (!content || !item) return;
  // The rows are collected first, so that removing them does not change the child list while it is
  // being walked.
  std::vector<GameObject*> old;
  for (engine::Transform* child : content->transform().children())
    if (child->gameObject() != item) old.push_back(child->gameObject());
  for (GameObject* o : old) {
    // Switched off before being destroyed, so RoomsShown does not count a row that is on its way
    // out.
    o->SetActive(false);
    world().Destroy(o);
  }
  const std::vector<platform::RoomInfo> rooms = mp->RoomList();
  int shown = 0;
  for (const platform::RoomInfo& r : rooms) {
    if (shown >= maxRooms) break;
    GameObject* row = world().Instantiate(item, content);
    row->name = "Room";
    // The template is inactive after the first fill, so each copy is switched on explicitly.
    row->SetActive(true);
    // One player in a room for two reads "1/2".
    UiControl::SetText(row->FindDescendant("Member"),
                       std::to_string(r.playerCount) + "/" + std::to_string(r.maxPlayers));
    UiControl::SetText(row->FindDescendant("Name"), r.name);
    if (auto* b = row->GetComponent<ButtonRoom>()) {
      // The row carries what its click needs: the room's name and the object that holds this
      // component.
      b->nameRoom = r.name;
      b->networkManagerBox = gameObject();
    }
    ++shown;
  }
  item->SetActive(false);
  // The "no rooms" text follows the number of rows built, so it goes away as soon as one room is
  // listed.
  UiControl::SetActive(textNoRooms.Get(), shown == 0);
}

int MessageNetwork::RoomsShown() const {
  int n = 0;
  // Counts by the name UpdateRooms gives its copies, which leaves out the template; renaming the
  // rows there would make this return 0.
  if (GameObject* content = contentListRoom.Get())
    for (engine::Transform* child : content->transform().children())
      if (child->gameObject()->name == "Room" && child->gameObject()->activeSelf()) ++n;
  return n;
}

// Cleans the typed name, writes the cleaned form back into the field and saves it as the player's
// or the room's name. An empty result is the sign of failure: the placeholder turns to colorWrong
// for a second, and the name saved earlier is kept. A missing field also gives an empty name,
// without any mark.
std::string MessageNetwork::CheckedName(const ObjRef& input, bool room) {
  engine::InputField* f = Field(input);
  if (!f) return {};
  const std::string name = online_names::Clean(f->text);
  f->SetText(name);
  if (name.empty()) {
    SetPlaceholderColor(f, colorWrong);
    // The two fields have separate timers, so both can be marked at once and each recovers by
    // itself.
    Invoke(room ? "ResetColorRoom" : "ResetColorPlay", 1.0f);
    return {};
  }
  if (room) {
    Modules::nameRoomOnline = name;
    Modules::SaveNetworkNameRoom();
  } else {
    Modules::namePlayOnline = name;
    Modules::SaveNetworkNamePlay();
  }
  return name;
}

void MessageNetwork::ResetColorPlay() { SetPlaceholderColor(Field(inputNamePlay), originColorPlay); }
void MessageNetwork::ResetColorRoom() { SetPlaceholderColor(Field(inputNameRoom), originColorRoom); }

void MessageNetwork::ButtonCreateRoom() {
  GameAudio::PlayOnce(Modules::audioButton);
  // Both names are checked before either result is tested, so two empty fields are both marked,
  // and a valid player name is saved even when the room name is refused.
  const std::string player = CheckedName(inputNamePlay, false);
  const std::string room = CheckedName(inputNameRoom, true);
  if (player.empty() || room.empty()) return;
  NetworkMagnager* net = NetworkMagnager::Current();
  // A request refused at once is reported here. One that is accepted leaves the box open; the
  // change to the room's box is made in JoinedRoom.
  if (!net || !net->CreateRoom(room, false)) RequestFailed("raceRoomNameTaken");
}

void MessageNetwork::ButtonJoinRandom() {
  GameAudio::PlayOnce(Modules::audioButton);
  // Joining needs no room name, so just the player's field is checked.
  if (CheckedName(inputNamePlay, false).empty()) return;
  NetworkMagnager* net = NetworkMagnager::Current();
  if (!net || !net->JoinRandomRoom(false)) RequestFailed("raceNoRoomFound");
}

// Takes the name of the chosen row. The list can be up to 3 seconds old, so the room may have
// changed since it was drawn, and a refusal is answered with a message.
void MessageNetwork::ButtonJoinSelect(const std::string& nameRoom) {
  GameAudio::PlayOnce(Modules::audioButton);
  if (CheckedName(inputNamePlay, false).empty()) return;
  NetworkMagnager* net = NetworkMagnager::Current();
  if (!net || !net->JoinRoom(nameRoom)) RequestFailed("raceRoomStarted");
}

void MessageNetwork::JoinedRoom() {
  // Stops the room refresh and the ranking checks, which have no use once the room's box takes
  // over.
  CancelInvoke();
  UiControl::CloseBox(gameObject());
  GameObject* box = roomBox.Get();
  UiControl::OpenBox(box);
  if (auto* room = box ? box->GetComponent<MessageRoom>() : nullptr) room->CallStart();
}

void MessageNetwork::RequestFailed(const std::string& textName) {
  // Without a translation the key itself is shown, so the player still gets some message.
  ShowQuickMessage(GameTexts::Has(textName) ? GameTexts::Get(textName) : textName, 1.0f);
}

void MessageNetwork::ShowTab(bool rooms) {
  UiControl::SetActive(panelNetwork.Get(), rooms);
  UiControl::SetActive(panelRanking.Get(), !rooms);
  for (GameObject* tab : {tabRooms.Get(), tabRanking.Get()}) {
    if (!tab) continue;
    // True for the tab that matches the choice: with rooms false, the ranking tab gives false ==
    // false and is lit, while the rooms tab gives true == false and is dimmed.
    const bool on = (tab == tabRooms.Get()) == rooms;
    if (auto* image = tab->GetComponent<engine::Image>()) image->color = on ? colorTabActive : colorTabIdle;
    const engine::Color label = on ? colorTabTextActive : colorTabTextIdle;
    tab->ForEachComponentInChildren<engine::Text>([label](engine::Text* t) { t->color = label; });
  }
}

void MessageNetwork::ButtonNetwork() {
  GameAudio::PlayOnce(Modules::audioButton);
  ShowTab(true);
}

// Each press starts the ranking afresh: post the record, wait for statusPost, then fetch and show
// the list.
void MessageNetwork::ButtonRanking() {
  GameAudio::PlayOnce(Modules::audioButton);
  ShowTab(false);
  UiControl::SetActive(loadingTextB.Get(), true);
  if (GameObject* loading = loadingTextB.Get())
    loading->ForEachComponentInChildren<TextLoading>([](TextLoading* t) { t->CallStart(); });
  // Checks from an earlier press are removed by name, since cancelling everything would also stop
  // the room refresh and the timer that hides the quick message.
  CancelInvoke("PostScoreWorld");
  CancelInvoke("CheckPost");
  CancelInvoke("CheckMultiplayerList");
  statusPost = false;
  post_ = post_record::Start(statusPost);
  if (post_.Started()) Invoke("CheckPost", Modules::requestTime);
  // Called directly, so if statusPost is already true after Start, the list is requested without
  // waiting a second.
  PostScoreWorld();
}

void MessageNetwork::CheckPost() {
  // Step is handed the same interval that spaces the checks, so the two values have to change
  // together.
  if (!post_.Step(Modules::requestTime, Modules::maxTime)) return Invoke("CheckPost", Modules::requestTime);
  post_record::Finish(post_, statusPost);
  // Clearing the exchange after Finish is also the signal for PostScoreWorld: statusPost still
  // false and nothing started means that the post failed, and its waiting ends.
  post_ = {};
}

void MessageNetwork::PostScoreWorld() {
  if (!statusPost) {
    // A post that failed is not asked again here: the list waits for the
    // next opening, as the results page does.
    if (post_.Started()) Invoke("PostScoreWorld", 1.0f);
    return;
  }
  list_ = score_service::Exchange(
      platform::Http::PostForm(Modules::linkGetDataMultiplayer, score_service::TopListForm(), Modules::maxTime + 5.0f));
  Invoke("CheckMultiplayerList", Modules::requestTime);
}

void MessageNetwork::CheckMultiplayerList() {
  if (!list_.Step(Modules::requestTime, Modules::maxTime)) return Invoke("CheckMultiplayerList", Modules::requestTime);
  // The board is given its template, parent, position and loading panel on each answer, before
  // Show builds the rows from them.
  board_.listTemplate = listTempMultiPlayer;
  board_.parent = contentFullB;
  board_.position = pointListMultiPlayer;
  board_.panelLoading = loadingTextB;
  board_.reloadOnEmpty = false;
  const std::string error = list_.Error();
  if (!error.empty()) {
    engine::Log("lobby: the race list failed: " + error);
  } else if (top_list::Show(board_, list_.Body(), UiControl::IsShown(Modules::containAchievement.Get()))) {
    // Taken over just when Show succeeds. After an error or a refused body the references keep
    // their old values, and this method leaves the loading text on.
    panelTopMultiPlayer = board_.shown;
    listAvatarMultiPlayer = board_.avatars;
    UiControl::SetActive(loadingTextB.Get(), false);
  }
  // Reset last, because Error and Body are read from the exchange above.
  list_ = {};
}

void MessageNetwork::ButtonCloseBox() {
  // Named timers are stopped here; the ranking's checks end in OnDisable when the box is hidden.
  CancelInvoke("UpdateRooms");
  CancelInvoke("HideQuickMessage");
  UiControl::SetActive(quickMessageBox.Get(), false);
  UiControl::CloseBox(gameObject());
  GameAudio::PlayOnce(Modules::audioButton);
}

void MessageNetwork::ShowQuickMessage(const std::string& text, float seconds) {
  // A hide still due from an earlier message would cut the new one short.
  CancelInvoke("HideQuickMessage");
  UiControl::SetActive(quickMessageBox.Get(), true);
  UiControl::SetTextInFont(textContentMessage.Get(), text, 'B');
  Invoke("HideQuickMessage", seconds);
}

void MessageNetwork::HideQuickMessage() { UiControl::SetActive(quickMessageBox.Get(), false); }

// Ends the room refresh, then shows the message and closes the box after the same 1.5 seconds.
// With no translation the message box opens with empty text.
void MessageNetwork::ServiceDown() {
  CancelInvoke("UpdateRooms");
  ShowQuickMessage(GameTexts::Has("raceServiceDown") ? GameTexts::Get("raceServiceDown") : "", 1.5f);
  Invoke("CloseAfterDown", 1.5f);
}

void MessageNetwork::CloseAfterDown() {
  // The box may already have been closed by the player or by JoinedRoom.
  if (gameObject()->activeInHierarchy()) UiControl::CloseBox(gameObject());
}

// Hiding the box by whatever route ends the timers, so no check goes on working on a hidden lobby.
void MessageNetwork::OnDisable() { CancelInvoke(); }

void MessageNetwork::OnLateUpdate() {
  // The back key takes the same path as the close button, with its sound and clean-up.
  if (UiControl::TakeBackKey(gameObject())) ButtonCloseBox();
}
