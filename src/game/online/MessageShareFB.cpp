/*
 * Fills the share dialog's labels in the current language and closes the dialog with a click
 * sound, whether the player shares or just closes it; sharing itself is handed to
 * Modules::ClickShareFB before the close.
 */
#include "game/online/MessageShareFB.h"

#include "engine/ui/Graphic.h"
#include "game/base/GameTexts.h"
#include "game/base/UiControl.h"

namespace {

void Close(engine::GameObject* box) {
  UiControl::CloseBox(box);
  Modules::PlayAudioClipFree(Modules::audioButton, false);
}
}  // namespace

void MessageShareFB::StartShowMessage() {
  UiControl::SetLocalizedInSet(textTitle.Get(), "menuShare", engine::FontSet::A);
  UiControl::SetLocalizedInSet(textNote.Get(), "menuNoteShare", engine::FontSet::B);
  UiControl::SetLocalizedInSet(textButton.Get(), "menuButtonShare", engine::FontSet::A);
}

void MessageShareFB::ButtonShareClick() {
  Modules::ClickShareFB();
  ButtonCloseClick();
}

void MessageShareFB::ButtonCloseClick() { Close(gameObject()); }
