/*
 * Passes the tapped entry's language index to the list dialog, and does nothing if the dialog or
 * its component is absent.
 */
#include "game/screens/ButtonLanguage.h"

#include "game/screens/MessageListLanguage.h"

void ButtonLanguage::ClickButton() {
  if (engine::GameObject* box = listLanguageBox.Get())
    if (auto* list = box->GetComponent<MessageListLanguage>()) list->ChangeLanguage(indexLang);
}
