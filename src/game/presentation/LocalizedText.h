#pragma once
// A label whose text is one field of the text table: it shows the field in
// the current language whenever it is shown, and again at every change of
// language (RefreshAll), with the font the table gives the field.
#include <string>

#include "engine/core/Component.h"

class LocalizedText : public engine::Component {
  ZEM_COMPONENT(LocalizedText)
  static void Declare(engine::TypeBuilder<LocalizedText>& t) {
    t.Field("textName", &LocalizedText::textName);
    t.Field("item", &LocalizedText::item);
    t.Routine("Refresh", &LocalizedText::Refresh);
  }
  std::string textName;  // a field of the text table
  int item = -1;         // an item of a nested field; -1: a plain field

  void Refresh();
  void OnEnable() override;
  void OnDestroy() override;
  // Every shown label of this kind takes the current language.
  static void RefreshAll();
};
