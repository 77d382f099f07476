#pragma once
// Shows the pooled terrain only while its own object is shown: the pages
// that cover the whole screen then draw no street behind them.
#include "engine/core/Component.h"

class CheckActiveMain : public engine::Component {
  ZEM_COMPONENT(CheckActiveMain)
  void OnEnable() override;
  void OnDisable() override;
};
