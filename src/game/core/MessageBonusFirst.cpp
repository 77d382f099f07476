/*
 * Hides the box, then runs the game-over handling and plays the button clip.
 */
#include "game/core/MessageBonusFirst.h"

#include "game/core/Modules.h"
#include "game/core/RunEnd.h"

void MessageBonusFirst::ButtonCloseBox() {
  gameObject()->SetActive(false);
  Modules::HandleGameOver();
  run_end::PlayClip(Modules::audioButton);
}
