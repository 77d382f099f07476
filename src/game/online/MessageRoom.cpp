/*
 * Mirrors the state of the current two-player room in a dialog and passes its buttons on to
 * NetworkMagnager. CallStart sets the labels and starts a repeating UpdateStatus, which reads the
 * room from the service and the names from Modules::listNamePlayer on each pass. The dialog keeps
 * no room state of its own, so NetworkMagnager can also call UpdateStatus directly after a change.
 * Closing it, by button or back key, also leaves the room.
 */
#include "game/online/MessageRoom.h"

#include "engine/ui/Selectable.h"
#include "game/base/GameAudio.h"
#include "game/base/GameTexts.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/online/NetworkMagnager.h"

void MessageRoom::Declare(engine::TypeBuilder<MessageRoom>& t) {
  t.Field("textTitleMessage", &MessageRoom::textTitleMessage)
      .Field("nameCompetitor", &MessageRoom::nameCompetitor)
      .Field("butKick", &MessageRoom::butKick)
      .Field("butStart", &MessageRoom::butStart)
      .Field("textCaption", &MessageRoom::textCaption)
      .Field("textKick", &MessageRoom::textKick)
      .Field("textStart", &MessageRoom::textStart)
      .Field("textClose", &MessageRoom::textClose)
      .Field("textWaiting", &MessageRoom::textWaiting)
      .Routine("CallStart", &MessageRoom::CallStart)
      .Routine("UpdateStatus", &MessageRoom::UpdateStatus)
      .Routine("ButtonKick", &MessageRoom::ButtonKick)
      .Routine("ButtonStart", &MessageRoom::ButtonStart)
      .Routine("ButtonClose", &MessageRoom::ButtonClose);
}

namespace {
// Accepts null and objects without a Button, so UpdateStatus can pass its references unchecked.
void Usable(engine::GameObject* o, bool on) {
  if (auto* b = o ? o->GetComponent<engine::Button>() : nullptr) b->SetInteractable(on);
}
}  // namespace

void MessageRoom::CallStart() {
  UiControl::SetLocalized(textCaption.Get(), "captionRoom");
  UiControl::SetLocalized(textKick.Get(), "raceButtonKick");
  UiControl::SetLocalized(textStart.Get(), "raceButtonStart");
  UiControl::SetLocalized(textClose.Get(), "captionClose");
  UpdateStatus();
  // The list changes with the service's calls; the dialog follows twice a second.
  InvokeRepeating("UpdateStatus", 0.5f, 0.5f);
}

void MessageRoom::UpdateStatus() {
  NetworkMagnager* net = NetworkMagnager::Current();
  platform::Multiplayer* mp = net ? net->Service() : nullptr;
  const std::string room = mp ? mp->CurrentRoom().name : std::string();
  const bool master = mp && mp->IsMasterClient();
  const std::vector<std::string>& names = Modules::listNamePlayer;
  // Fewer than two names means no opponent has been entered yet; this also covers an empty list
  // after a reset.
  if (names.size() < 2) {
    UiControl::SetText(textTitleMessage.Get(), room + " (1/2)");
    UiControl::SetText(nameCompetitor.Get(), "COMPETITOR");
    UiControl::SetActive(textWaiting.Get(), true);
    UiControl::SetLocalized(textWaiting.Get(), "raceWaitingOpponent");
    Usable(butKick.Get(), false);
    Usable(butStart.Get(), false);
    return;
  }
  UiControl::SetText(textTitleMessage.Get(), room + " (2/2)");
  // The master's name is entry 0 and the guest's entry 1, so each side shows the other: with {Ann,
  // Bob}, Ann's device shows Bob and Bob's shows Ann.
  UiControl::SetText(nameCompetitor.Get(), master ? names[1] : names[0]);
  UiControl::SetActive(textWaiting.Get(), !master);
  if (!master) UiControl::SetLocalized(textWaiting.Get(), "raceWaitingMaster");
  Usable(butKick.Get(), master);
  Usable(butStart.Get(), master);
}

void MessageRoom::ButtonKick() {
  GameAudio::PlayOnce(Modules::audioButton);
  if (NetworkMagnager* net = NetworkMagnager::Current()) net->KickPlayer();
}

void MessageRoom::ButtonStart() {
  GameAudio::PlayOnce(Modules::audioButton);
  if (NetworkMagnager* net = NetworkMagnager::Current()) net->StartGame();
}

void MessageRoom::ButtonClose() {
  // Stops the repeating UpdateStatus, so it does not go on refreshing a closed dialog.
  CancelInvoke();
  if (NetworkMagnager* net = NetworkMagnager::Current(); net && net->InRoom()) net->CancelRoom();
  UiControl::CloseBox(gameObject());
  GameAudio::PlayOnce(Modules::audioButton);
}

void MessageRoom::OnLateUpdate() {
  if (UiControl::TakeBackKey(gameObject())) ButtonClose();
}
