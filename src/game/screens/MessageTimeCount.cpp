/*
 * Shows the resume countdown in two halves. MessageTimeCount clones the number template into its
 * box and seeds it; UpdateCountTime on the clone then lowers the number by one per
 * UpdateValueCount call, without scheduling the next call itself, and at zero restores the time
 * scale, hides the box and destroys the clone.
 */
#include "game/screens/MessageTimeCount.h"

#include <string>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "game/base/UiControl.h"
#include "game/screens/RunEnd.h"
#include "game/screens/UpdateCountTime.h"

void MessageTimeCount::Declare(engine::TypeBuilder<MessageTimeCount>& t) {
  t.Field("effectTimeShow", &MessageTimeCount::effectTimeShow)
      .Field("pointShow", &MessageTimeCount::pointShow)
      .Field("numberBegin", &MessageTimeCount::numberBegin)
      .Field("textStartIn", &MessageTimeCount::textStartIn);
  t.Routine("StartCount", &MessageTimeCount::StartCount);
}

void MessageTimeCount::StartCount() {
  if (engine::GameObject* label = textStartIn.Get()) {
    if (auto* text = label->GetComponent<engine::Text>()) text->fontSet = engine::FontSet::A;
    UiControl::SetLocalized(label, "playStartIn");
  }
  engine::GameObject* number = effectTimeShow.Get();
  if (!number) {
    // Nothing to count with: resume at once rather than stay paused for good.
    engine::Time::SetTimeScale(1.0f);
    gameObject()->SetActive(false);
    return;
  }
  engine::GameObject* shown = world().Instantiate(number, gameObject());
  shown->transform().SetLocalPosition(pointShow);
  if (auto* count = shown->GetComponent<UpdateCountTime>()) {
    // Both values go in before Show, which prints timeBegin; parentMe is the box the clone hides
    // at the end.
    count->parentMe = gameObject();
    count->timeBegin = numberBegin;
    count->Show();
  }
}

void UpdateCountTime::Show() { UiControl::SetText(myText.Get(), std::to_string(timeBegin)); }

void UpdateCountTime::UpdateValueCount() {
  // Starting from 3, the calls print 2, 1 and 0, and the third one also resumes the game.
  timeBegin -= 1;
  Show();
  if (timeBegin > 0) return;
  engine::Time::SetTimeScale(1.0f);
  UiControl::SetActive(parentMe.Get(), false);
  world().Destroy(gameObject());
}
