/*
 * Shows the price of a save-me beside the keys held, then either retries the save-me or ends the
 * run. Both buttons close the box.
 */
#include "game/screens/MessageBuyKeys.h"

#include "game/base/Modules.h"
#include "game/screens/MessageSaveMe.h"
#include "game/screens/PageMainGame.h"
#include "game/screens/RunEnd.h"

void MessageBuyKeys::StartShowMessage() {
  if (PageMainGame* page = PageMainGame::Current()) {
    page->UpdateNeedKeys(MessageSaveMe::Price());
    page->UpdateKeys();
  }
}

void MessageBuyKeys::ButtonApply() {
  // The run ends only if HandleReborn returns false; after a successful rebirth it goes on, and
  // this method plays no button sound.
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
