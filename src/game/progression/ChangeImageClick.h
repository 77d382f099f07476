#pragma once
// One thumbnail entry of the selection page: a tap hands its code to the page
// and gives the entry the chosen look; the others take the plain look. Its
// first child is the sale badge, its second the live model.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class ChangeImageClick : public engine::Component {
  ZEM_COMPONENT(ChangeImageClick)
  static void Declare(engine::TypeBuilder<ChangeImageClick>& t);

  std::string codeObject;
  std::string spriteFrontButton, spriteOriginButton;
  engine::Color colorFontButton{1.0f, 0.85f, 0.2f, 1.0f};
  engine::Color colorOriginButton{1.0f, 1.0f, 1.0f, 1.0f};
  // The page's handler for this entry's kind (heroes or hoverboards).
  std::function<void(const std::string& code)> receiver;

  void ButtonClick();
  void OpenImageFront();
  void CloseImageFront();
};
