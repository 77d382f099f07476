/*
 * Hides the bonus box, hands over to the game over and plays the button sound.
 */
#include "game/screens/MessageBonusFirst.h"

#include "game/base/Modules.h"
#include "game/screens/RunEnd.h"

void MessageBonusFirst::ButtonCloseBox() {
  gameObject()->SetActive(false);
  Modules::HandleGameOver();
  run_end::PlayClip(Modules::audioButton);
}
