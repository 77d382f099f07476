#include "game/online/MessageShareFB.h"

#include "engine/ui/Graphic.h"
#include "game/base/GameTexts.h"
#include "game/base/UiControl.h"

namespace {
void Label(const GameObjectRef& label, const char* text, engine::FontSet font) {
  engine::GameObject* o = label.Get();
  if (!o) return;
  if (auto* t = o->GetComponent<engine::Text>()) t->fontSet = font;
  UiControl::SetText(o, GameTexts::Get(text));
}

void Close(engine::GameObject* box) {
  UiControl::CloseBox(box);
  Modules::PlayAudioClipFree(Modules::audioButton, false);
}
}  // namespace

void MessageShareFB::StartShowMessage() {
  Label(textTitle, "menuShare", engine::FontSet::A);
  Label(textNote, "menuNoteShare", engine::FontSet::B);
  Label(textButton, "menuButtonShare", engine::FontSet::A);
}

void MessageShareFB::ButtonShareClick() {
  Modules::ClickShareFB();
  ButtonCloseClick();
}

void MessageShareFB::ButtonCloseClick() { Close(gameObject()); }
