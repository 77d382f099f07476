/*
 * Fills the rating dialog's texts whenever it is enabled and handles its two answers. Rating opens
 * the store page, records the choice and then leaves through the same close path as declining,
 * which shuts the box and plays the button sound.
 */
#include "game/presentation/MessageRate.h"

#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "game/base/GameTexts.h"
#include "game/base/UiControl.h"
#include "platform/WebBrowser.h"

void MessageRate::StartShowMessage() {
  UiControl::SetLocalizedInSet(textTitle.Get(), "menuRate", engine::FontSet::A);
  UiControl::SetLocalizedInSet(textNote.Get(), "menuNoteRate", engine::FontSet::B);
  UiControl::SetLocalizedInSet(textButton.Get(), "menuButtonRate", engine::FontSet::A);
}

void MessageRate::ButtonRateClick() {
  const std::string page = Modules::linkChange + Modules::linkStoreGame;
  // A page that fails to open is only logged; the click still counts as rated.
  if (!platform::WebBrowser::OpenPage(page)) engine::Log("rating: the store page did not open: " + page);
  // Rated once is rated: the home screen offers the dialog no more.
  Modules::clickRate = 1;
  // Without this save the choice would live only in memory.
  Modules::SaveRateGame();
  ButtonCloseClick();
}

void MessageRate::ButtonCloseClick() {
  UiControl::CloseBox(gameObject());
  Modules::PlayAudioClipFree(Modules::audioButton, false);
}
