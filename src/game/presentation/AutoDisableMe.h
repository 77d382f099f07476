#pragma once
// A loading mark over a picture: hides itself in the first physics step
// after the picture (any picture, the placeholder too) is set.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

class AutoDisableMe : public engine::Component {
  ZEM_COMPONENT(AutoDisableMe)
  static void Declare(engine::TypeBuilder<AutoDisableMe>& t) { t.Field("imageCheck", &AutoDisableMe::imageCheck); }

  engine::Ref<engine::Image> imageCheck;

  void OnFixedUpdate() override;
};
