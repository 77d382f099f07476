/*
 * Shows the save-me price beside the keys held, then either goes on through Modules::HandleReborn
 * or ends the run.
 */
#include "game/core/MessageBuyKeys.h"

#include "game/core/MessageSaveMe.h"
#include "game/core/Modules.h"
#include "game/core/PageMainGame.h"
#include "game/core/RunEnd.h"

void MessageBuyKeys::StartShowMessage() {
  if (PageMainGame* page = PageMainGame::Current()) {
    page->UpdateNeedKeys(MessageSaveMe::Price());
    page->UpdateKeys();
  }
}

void MessageBuyKeys::ButtonApply() {
  // Only a refused reborn ends the run and plays the clip here; the box closes either way.
  if (!Modules::HandleReborn()) {
    run_end::EndRunNow();
    run_end::PlayClip(Modules::audioButton);
  }
  gameObject()->SetActive(false);
}

void MessageBuyKeys::ButtonCancel() {
  run_end::EndRunNow();
  gameObject()->SetActive(false);
  run_end::PlayClip(Modules::audioButton);
}
