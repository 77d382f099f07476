#include "game/presentation/AutoScaleUILabel.h"

#include "engine/core/GameObject.h"

namespace {
// Characters, not bytes: a Cyrillic or Japanese label is as long as it looks.
size_t CountCharacters(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}
}  // namespace

void AutoScaleUILabel::Declare(engine::TypeBuilder<AutoScaleUILabel>& t) {
  t.Field("widthStart", &AutoScaleUILabel::widthStart)
      .Field("widthPerUnit", &AutoScaleUILabel::widthPerUnit)
      .Field("background", &AutoScaleUILabel::background);
}

void AutoScaleUILabel::OnCreate() {
  myText = GetComponent<engine::Text>();
  const auto* own = GetComponent<engine::RectTransform>();
  if (const auto* back = background.Get(); back && own) deltaWidth = back->sizeDelta.x - own->sizeDelta.x;
}

void AutoScaleUILabel::OnUpdate() {
  auto* back = background.Get();
  const auto* text = myText.Get();
  if (!back || !text) return;
  // Counted run by run: joining them into one string would allocate for a long text.
  size_t characters = 0;
  for (const engine::TextRun& run : text->Runs()) characters += CountCharacters(run.text);
  back->sizeDelta.x = widthStart + static_cast<float>(characters) * widthPerUnit;
  if (auto* own = GetComponent<engine::RectTransform>()) own->sizeDelta.x = back->sizeDelta.x - deltaWidth;
}
