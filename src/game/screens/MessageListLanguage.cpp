#include "game/screens/MessageListLanguage.h"

#include <algorithm>

#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/base/AllLanguages.h"
#include "game/base/GameAudio.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/presentation/LocalizedText.h"
#include "game/screens/ButtonLanguage.h"
#include "game/screens/PageMainGame.h"

using engine::GameObject;

namespace {
// Calls a routine by name on the first component of a shown object that has
// one: the settings and pause dialogs are built elsewhere and refresh through it.
void CallIfShown(GameObject* box, const char* routine) {
  if (!box || !box->activeInHierarchy()) return;
  for (engine::Component* c : box->Components())
    if (c->Type().FindRoutine(routine)) {
      c->CallRoutine(routine);
      return;
    }
}

void Place(GameObject* entry, int index, int columns, engine::Vec2 cell) {
  auto* rect = entry->GetComponent<engine::RectTransform>();
  if (!rect) return;
  rect->anchorMin = rect->anchorMax = engine::Vec2(0.0f, 1.0f);
  rect->pivot = engine::Vec2(0.0f, 1.0f);
  // A small gap around each entry, so neighbours read as separate buttons.
  const float gap = 4.0f;
  rect->sizeDelta = cell - engine::Vec2(2.0f * gap);
  const int col = index % columns, row = index / columns;
  rect->SetAnchoredPosition(
      engine::Vec2(static_cast<float>(col) * cell.x + gap, -(static_cast<float>(row) * cell.y + gap)));
}
}  // namespace

void MessageListLanguage::StartShowMessage() {
  openedFrame_ = engine::Time::frameCount();
  UiControl::SetTextInFont(textTitle.Get(), AllLanguages::Text("menuLanguage"), 'A');
  GameObject* content = contentList.Get();
  if (!content) return;
  GameObject* item = nullptr;
  for (engine::Transform* child : content->transform().children()) {
    GameObject* o = child->gameObject();
    if (o->name == "Item" && !item)
      item = o;
    else
      world().Destroy(o);  // the copies of an earlier opening
  }
  if (!item) return;
  const int cols = std::max(1, columns);
  int shown = 0;
  for (size_t i = 0; i < AllLanguages::listLanguage.size(); ++i) {
    if (!AllLanguages::Supported(static_cast<int>(i))) continue;
    GameObject* entry = i == 0 ? item : world().Instantiate(item, content);
    const int lang = static_cast<int>(i);
    if (i < AllLanguages::listIconLang.size())
      UiControl::SetPicture(Modules::GetChildObject(entry, "Avatar"), AllLanguages::listIconLang[i]);
    if (GameObject* name = Modules::GetChildObject(entry, "Name"))
      if (auto* text = name->GetComponent<engine::Text>()) {
        text->fontSet = engine::FontSet::A;
        text->font = AllLanguages::FontA(lang);
        text->text = AllLanguages::listLanguage[i];
      }
    if (auto* button = entry->GetComponent<ButtonLanguage>()) {
      button->indexLang = lang;
      button->listLanguageBox = gameObject();
    }
    if (auto* background = entry->GetComponent<engine::Image>())
      background->color = lang == Modules::indexLanguage ? colorCurrent : colorEntry;
    Place(entry, shown++, cols, cellSize);
  }
  // The template entry stands for English; without English it stays hidden.
  item->SetActive(AllLanguages::Supported(0));
}

void MessageListLanguage::ChangeLanguage(int indexLang) {
  if (!AllLanguages::Supported(indexLang)) return;
  Modules::indexLanguage = indexLang;
  engine::Text::currentLanguage = indexLang;
  Modules::SaveSettingValue();
  CallIfShown(settingBox.Get(), "StartShowMessage");
  CallIfShown(pauseBox.Get(), "UpdateLanguages");
  if (PageMainGame* page = PageMainGame::Current()) page->ChangeAllLanguage();
  LocalizedText::RefreshAll();
  CloseListLanguage();
}

void MessageListLanguage::CloseListLanguage() {
  UiControl::CloseBox(gameObject());
  GameAudio::PlayOnce(Modules::audioButton);
}

void MessageListLanguage::OnLateUpdate() {
  // Late, and not in the frame whose key opened it, as the other dialogs do;
  // in front of the settings dialog, it takes the key first.
  if (engine::Time::frameCount() == openedFrame_) return;
  if (UiControl::TakeBackKey(gameObject())) CloseListLanguage();
}
