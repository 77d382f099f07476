#pragma once
// The row of one power-up in the shop's upgrade list: shows the price of the
// next level and the level bar. Which power-up a code names, and where its
// level lives, is the power-up's row in ItemKinds.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

struct ItemKind;

class UpgradesController : public engine::Component {
  ZEM_COMPONENT(UpgradesController)
  static void Declare(engine::TypeBuilder<UpgradesController>& t);

  int codeItem = 0;
  engine::Ref<engine::GameObject> progressBox;  // a filled image: the level bar
  engine::Ref<engine::GameObject> textCost;
  engine::Ref<engine::GameObject> textNote;
  float maxCost = 256000.0f;

  // 250 x 2^(level + 1), no more than maxCost.
  static int Price(int level, float maxCost);
  // The power-up of an upgrade code; nullptr for a code of no power-up.
  static const ItemKind* KindOf(int codeItem);

  void OnCreate() override;
  void LoadDataNow();
};
