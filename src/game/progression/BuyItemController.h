#pragma once
// A row of the shop's buy list: keeps its note line ("Total: 4") fresh.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class BuyItemController : public engine::Component {
  ZEM_COMPONENT(BuyItemController)
  static void Declare(engine::TypeBuilder<BuyItemController>& t);

  int codeItem = 2;
  engine::Ref<engine::GameObject> textTotal;

  void LoadDataNow();
  void OnCreate() override { LoadDataNow(); }
};
