/*
 * Passes a tapped room's name to the lobby's MessageNetwork, and does nothing without one.
 */
#include "game/online/ButtonRoom.h"

#include "game/online/MessageNetwork.h"

void ButtonRoom::ClickButton() {
  engine::GameObject* lobby = networkManagerBox.Get();
  if (auto* network = lobby ? lobby->GetComponent<MessageNetwork>() : nullptr) network->ButtonJoinSelect(nameRoom);
}
