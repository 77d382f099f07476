/*
 * Switches one selection entry between its chosen and plain look: the picture and tint of its own
 * image, the layer of its first child and the turning of its second. A tap reports codeObject to
 * the receiver and then opens the chosen look; CloseImageFront undoes the same steps. Missing
 * children or components are skipped.
 */
#include "game/progression/ChangeImageClick.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/base/Modules.h"
#include "game/progression/RotateZModels.h"

void ChangeImageClick::Declare(engine::TypeBuilder<ChangeImageClick>& t) {
  t.Field("codeObject", &ChangeImageClick::codeObject)
      .Field("spriteFrontButton", &ChangeImageClick::spriteFrontButton)
      .Field("colorFontButton", &ChangeImageClick::colorFontButton)
      .Field("spriteOriginButton", &ChangeImageClick::spriteOriginButton)
      .Field("colorOriginButton", &ChangeImageClick::colorOriginButton)
      .Routine("ButtonClick", &ChangeImageClick::ButtonClick)
      .Routine("OpenImageFront", &ChangeImageClick::OpenImageFront)
      .Routine("CloseImageFront", &ChangeImageClick::CloseImageFront);
}

void ChangeImageClick::ButtonClick() {
  // The receiver goes first, so that if it puts the entries back to the plain look, this one still
  // ends up chosen. An entry with no receiver set only changes its look.
  if (receiver) receiver(codeObject);
  OpenImageFront();
}

namespace {
RotateZModels* SecondChildTurner(engine::Transform& t) {
  if (t.childCount() < 2) return nullptr;
  return t.GetChild(1)->gameObject()->GetComponent<RotateZModels>();
}
}  // namespace

void ChangeImageClick::OpenImageFront() {
  if (auto* image = GetComponent<engine::Image>()) {
    image->sprite = spriteFrontButton;
    image->color = colorFontButton;
  }
  if (transform().childCount() > 0) Modules::SetLayer(transform().GetChild(0)->gameObject(), "Default", true);
  if (RotateZModels* turn = SecondChildTurner(transform())) turn->StartRotate();
}

void ChangeImageClick::CloseImageFront() {
  if (auto* image = GetComponent<engine::Image>()) {
    image->sprite = spriteOriginButton;
    image->color = colorOriginButton;
  }
  if (transform().childCount() > 0) Modules::SetLayer(transform().GetChild(0)->gameObject(), "QTR-Night", true);
  if (RotateZModels* turn = SecondChildTurner(transform())) turn->StopRotate();
}
