#pragma once
// A label whose backing grows with its text: each frame the background is
// widthStart + characters x widthPerUnit wide, and the text's own rectangle
// keeps the margin it had against the background at creation.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

class AutoScaleUILabel : public engine::Component {
  ZEM_COMPONENT(AutoScaleUILabel)
  static void Declare(engine::TypeBuilder<AutoScaleUILabel>& t);

  float widthStart = 100.0f;
  float widthPerUnit = 7.0f;
  engine::Ref<engine::RectTransform> background;
  engine::Ref<engine::Text> myText;  // found on the own object at creation
  float deltaWidth = 0.0f;           // background width minus text width, at creation

  void OnCreate() override;
  void OnUpdate() override;
};
