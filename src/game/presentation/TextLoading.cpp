/*
 * Cycles a label through zero to three dots: CallStart sets the base word, then UpdateText
 * schedules itself again each second.
 */
#include "game/presentation/TextLoading.h"

#include "game/base/GameTexts.h"
#include "game/base/UiControl.h"

engine::GameObject* TextLoading::Label() const { return textLoading ? textLoading.Get() : gameObject(); }

void TextLoading::OnEnable() {
  if (startOnEnable) CallStart();
}

void TextLoading::CallStart() {
  originText = GameTexts::Get("topLoading");
  // Without this, a second start would leave two chains of UpdateText adding dots.
  CancelInvoke("UpdateText");
  numDots = 0;
  UiControl::SetTextInFont(Label(), originText, GameTexts::FontOf("topLoading"));
  Invoke("UpdateText", 0.25f);
}

void TextLoading::UpdateText() {
  numDots += 1;
  if (numDots > 3) numDots = 0;
  UiControl::SetText(Label(), originText + std::string(static_cast<size_t>(numDots), '.'));
  Invoke("UpdateText", 1.0f);
}
