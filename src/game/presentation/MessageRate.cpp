#include "game/presentation/MessageRate.h"

#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "game/base/GameTexts.h"
#include "game/base/UiControl.h"
#include "platform/WebBrowser.h"

namespace {
void Label(const GameObjectRef& label, const char* text, engine::FontSet font) {
  engine::GameObject* o = label.Get();
  if (!o) return;
  if (auto* t = o->GetComponent<engine::Text>()) t->fontSet = font;
  UiControl::SetText(o, GameTexts::Get(text));
}
}  // namespace

void MessageRate::StartShowMessage() {
  Label(textTitle, "menuRate", engine::FontSet::A);
  Label(textNote, "menuNoteRate", engine::FontSet::B);
  Label(textButton, "menuButtonRate", engine::FontSet::A);
}

void MessageRate::ButtonRateClick() {
  const std::string page = Modules::linkChange + Modules::linkStoreGame;
  if (!platform::WebBrowser::OpenPage(page)) engine::Log("rating: the store page did not open: " + page);
  // Rated once is rated: the home screen offers the dialog no more.
  Modules::clickRate = 1;
  Modules::SaveRateGame();
  ButtonCloseClick();
}

void MessageRate::ButtonCloseClick() {
  UiControl::CloseBox(gameObject());
  Modules::PlayAudioClipFree(Modules::audioButton, false);
}
