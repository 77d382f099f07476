/*
 * Runs the search for an opponent as a one-second loop over the state of NetworkMagnager.
 * CheckRooms looks at the connection afresh on each turn: in the lobby it asks for a random room,
 * alone in a room it counts the wait, and with two players it hands over to RunCountTime, which
 * ends in StartGame. At most one of the two loops is meant to be pending, so the paths that stop
 * or restart the search begin with CancelInvoke. isClose tells late calls that the dialog is
 * finished.
 */
#include "game/online/MessageFindOpponent.h"

#include "game/base/GameAudio.h"
#include "game/base/GameTexts.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/online/MessageNetwork.h"
#include "game/online/NetworkMagnager.h"

void MessageFindOpponent::Declare(engine::TypeBuilder<MessageFindOpponent>& t) {
  t.Field("myAvatar", &MessageFindOpponent::myAvatar)
      .Field("searchAgainAfter", &MessageFindOpponent::searchAgainAfter)
      .Field("enemyAvatar", &MessageFindOpponent::enemyAvatar)
      .Field("iconLoading", &MessageFindOpponent::iconLoading)
      .Field("numLoading", &MessageFindOpponent::numLoading)
      .Field("textTitle", &MessageFindOpponent::textTitle)
      .Field("textStatus", &MessageFindOpponent::textStatus)
      .Field("textButtonLobby", &MessageFindOpponent::textButtonLobby)
      .Field("textVersus", &MessageFindOpponent::textVersus)
      .Field("lobbyBox", &MessageFindOpponent::lobbyBox)
      .Field("downSeconds", &MessageFindOpponent::downSeconds)
      .Routine("CallStart", &MessageFindOpponent::CallStart)
      .Routine("CheckRooms", &MessageFindOpponent::CheckRooms)
      .Routine("RunCountTime", &MessageFindOpponent::RunCountTime)
      .Routine("UpdateAvatarEnemy", &MessageFindOpponent::UpdateAvatarEnemy)
      .Routine("ButtonCloseBox", &MessageFindOpponent::ButtonCloseBox)
      .Routine("ButtonLobby", &MessageFindOpponent::ButtonLobby)
      .Routine("CloseAfterDown", &MessageFindOpponent::CloseAfterDown);
}

void MessageFindOpponent::ShowStatus(const std::string& textName) {
  if (GameTexts::Has(textName)) UiControl::SetLocalized(textStatus.Get(), textName);
}

void MessageFindOpponent::CallStart() {
  CancelInvoke();
  UiControl::SetLocalized(textTitle.Get(), "menuFindOpponents");
  UiControl::SetLocalized(textButtonLobby.Get(), "raceButtonLobby");
  UiControl::SetText(textVersus.Get(), "VS");
  NetworkMagnager* net = NetworkMagnager::Current();
  randomRoom = false;
  isClose = false;
  countTime = 3;
  aloneSeconds_ = 0.0f;
  // The remainder is 0 to 3, so with searchAgainAfter at 3 the limit falls between 3 and 6
  // seconds.
  aloneLimit_ = searchAgainAfter + static_cast<float>(jitter_() % 4);
  Modules::fbEnemyAvatar.clear();
  UiControl::SetPicture(myAvatar.Get(), Modules::fbMyAvatar.empty() ? Modules::iconAvatarNull : Modules::fbMyAvatar);
  UpdateAvatarEnemy();
  UiControl::SetActive(iconLoading.Get(), true);
  UiControl::SetActive(numLoading.Get(), false);
  // Without a service the loop is not started; ServiceDown leaves just its own closing timer.
  if (!net || !net->Service()) {
    ServiceDown();
    return;
  }
  ShowStatus("raceConnecting");
  net->Connect();
  // The first check runs at once and schedules the following ones itself.
  CheckRooms();
}

void MessageFindOpponent::CheckRooms() {
  NetworkMagnager* net = NetworkMagnager::Current();
  if (!net || isClose) return;
  if (net->InRoom()) {
    if (net->PlayerCount() >= 2) {
      net->SyncAvatar();
      UiControl::SetActive(iconLoading.Get(), false);
      UiControl::SetActive(numLoading.Get(), true);
      // Shows the starting number, 3, for a full second before RunCountTime first lowers it.
      // CheckRooms is not scheduled again from here, so a departure during the countdown has to
      // arrive through OpponentLeft.
      UiControl::SetText(numLoading.Get(), std::to_string(countTime));
      ShowStatus("raceGetReady");
      Invoke("RunCountTime", 1.0f);
      return;
    }
    ShowStatus("raceWaitingOpponent");
    // Checks are one second apart, so each one spent alone adds a second. With a limit of 5, the
    // fifth such check tries to leave. If LeaveToSearchAgain refuses, the count stays and the next
    // check tries again.
    aloneSeconds_ += 1.0f;
    if (aloneSeconds_ >= aloneLimit_ && net->LeaveToSearchAgain()) {
      aloneSeconds_ = 0.0f;
      aloneLimit_ = searchAgainAfter + static_cast<float>(jitter_() % 4);
      // Lets the next check that finds the lobby issue a new join; with the flag still set it
      // would just wait there.
      randomRoom = false;
    }
  } else if (net->InLobby()) {
    ShowStatus("raceSearching");
    // One join per stay in the lobby: its answer may take longer than a second, and the checks in
    // between must not repeat it.
    if (!randomRoom) {
      net->JoinRandomRoom(true);
      randomRoom = true;
    }
  }
  Invoke("CheckRooms", 1.0f);
}

void MessageFindOpponent::RunCountTime() {
  NetworkMagnager* net = NetworkMagnager::Current();
  // From 3 the display goes to 2, 1 and 0, and the race is started in the same call that shows 0.
  countTime -= 1;
  UiControl::SetText(numLoading.Get(), std::to_string(countTime));
  if (countTime > 0) {
    Invoke("RunCountTime", 1.0f);
    return;
  }
  CancelInvoke();
  if (net) net->StartGame();
}

void MessageFindOpponent::UpdateAvatarEnemy() {
  UiControl::SetPicture(enemyAvatar.Get(),
                        Modules::fbEnemyAvatar.empty() ? Modules::iconAvatarNull : Modules::fbEnemyAvatar);
}

void MessageFindOpponent::Close(bool playSound) {
  CancelInvoke();
  UiControl::CloseBox(gameObject());
  isClose = true;
  // The room is given up just when one was entered.
  if (NetworkMagnager* net = NetworkMagnager::Current(); net && net->InRoom()) net->CancelRoom();
  if (playSound) GameAudio::PlayOnce(Modules::audioButton);
}

void MessageFindOpponent::ButtonCloseBox() { Close(true); }

void MessageFindOpponent::ButtonLobby() {
  Close(true);
  engine::GameObject* lobby = lobbyBox.Get();
  UiControl::OpenBox(lobby);
  if (auto* network = lobby ? lobby->GetComponent<MessageNetwork>() : nullptr) network->CallStart();
}

// The pending checks are cancelled first, because a cancel after the last line would also remove
// the closing timer. Setting isClose keeps the back key from closing the box a second time.
void MessageFindOpponent::ServiceDown() {
  CancelInvoke();
  isClose = true;
  UiControl::SetActive(iconLoading.Get(), false);
  UiControl::SetActive(numLoading.Get(), false);
  ShowStatus("raceServiceDown");
  Invoke("CloseAfterDown", downSeconds);
}

void MessageFindOpponent::CloseAfterDown() {
  // The box may have been hidden while the timer ran.
  if (gameObject()->activeInHierarchy()) UiControl::CloseBox(gameObject());
}

// Brings the dialog back to its searching state without touching the connection. The number must
// return to 3, or the next opponent would meet a countdown already partly used. The first check
// comes a second later and decides by the room or lobby it finds.
void MessageFindOpponent::OpponentLeft() {
  CancelInvoke();
  countTime = 3;
  randomRoom = false;
  aloneSeconds_ = 0.0f;
  Modules::fbEnemyAvatar.clear();
  UpdateAvatarEnemy();
  UiControl::SetActive(iconLoading.Get(), true);
  UiControl::SetActive(numLoading.Get(), false);
  ShowStatus("raceSearching");
  Invoke("CheckRooms", 1.0f);
}

void MessageFindOpponent::OnDisable() {
  // Hidden by the race start or a reset: nothing of the search goes on.
  CancelInvoke();
}

void MessageFindOpponent::OnLateUpdate() {
  if (!isClose && UiControl::TakeBackKey(gameObject())) ButtonCloseBox();
}
