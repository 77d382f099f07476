#pragma once
// What the selection page knows of one hoverboard template: its code, its
// price in coins, its description's index and an optional sale badge.
#include <string>

#include "engine/core/Component.h"

class SkisController : public engine::Component {
  ZEM_COMPONENT(SkisController)
  static void Declare(engine::TypeBuilder<SkisController>& t) {
    t.Field("idSkis", &SkisController::idSkis)
        .Field("costSkis", &SkisController::costSkis)
        .Field("noteSkis", &SkisController::noteSkis)
        .Field("iconSale", &SkisController::iconSale);
  }
  std::string idSkis = "001";
  float costSkis = 10000.0f;
  int noteSkis = 0;      // item of the heroInfoHoverboard texts
  std::string iconSale;  // picture name; empty: no badge
};
