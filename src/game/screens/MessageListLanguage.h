#pragma once
// The language list dialog: one entry per selectable language, each name in
// its own language's font with its flag; choosing one switches the whole
// game to it at once and saves it with the settings.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class MessageListLanguage : public engine::Component {
  ZEM_COMPONENT(MessageListLanguage)
  static void Declare(engine::TypeBuilder<MessageListLanguage>& t) {
    t.Field("settingBox", &MessageListLanguage::settingBox);
    t.Field("pauseBox", &MessageListLanguage::pauseBox);
    t.Field("contentList", &MessageListLanguage::contentList);
    t.Field("textTitle", &MessageListLanguage::textTitle);
    t.Field("columns", &MessageListLanguage::columns);
    t.Field("cellSize", &MessageListLanguage::cellSize);
    t.Field("colorEntry", &MessageListLanguage::colorEntry);
    t.Field("colorCurrent", &MessageListLanguage::colorCurrent);
    t.Routine("StartShowMessage", &MessageListLanguage::StartShowMessage);
    t.Routine("CloseListLanguage", &MessageListLanguage::CloseListLanguage);
    // Opening the dialog (UiControl::OpenBox) fills it, whoever opens it.
    t.Routine("TriOpen", &MessageListLanguage::StartShowMessage);
  }
  engine::Ref<engine::GameObject> settingBox, pauseBox, contentList, textTitle;
  // The entries fill a grid from the top left of contentList, row by row.
  int columns = 2;
  engine::Vec2 cellSize{200.0f, 76.0f};
  // Background of an entry, and of the entry of the language in use.
  engine::Color colorEntry{0.16f, 0.30f, 0.50f, 1.0f};
  engine::Color colorCurrent{0.95f, 0.55f, 0.10f, 1.0f};

  void StartShowMessage();
  void ChangeLanguage(int indexLang);
  void CloseListLanguage();
  void OnLateUpdate() override;

 private:
  int64_t openedFrame_ = -1;
};
