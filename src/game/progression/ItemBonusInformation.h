#pragma once
// What a mystery-box prize template is: the index of its localized name and
// note, and the smallest and largest amount it pays.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class ItemBonusInformation : public engine::Component {
  ZEM_COMPONENT(ItemBonusInformation)
  static void Declare(engine::TypeBuilder<ItemBonusInformation>& t) {
    t.Field("codeItem", &ItemBonusInformation::codeItem)
        .Field("indexInfo", &ItemBonusInformation::indexInfo)
        .Field("valueItem", &ItemBonusInformation::valueItem);
  }
  int codeItem = 0;
  int indexInfo = 0;
  engine::Vec2 valueItem{1.0f, 1.0f};
};
