#pragma once
// A vertex-colour blend over an interface graphic, from EndColor at the
// bottom (or left) to StartColor at the top (or right). A graphic flat along
// the blend's axis has no bottom or top: it takes the blend's middle.
#include <vector>

#include "engine/core/TypeInfo.h"
#include "engine/ui/MeshEffect.h"

// The blend's axis (Gradient::Type would hide the component's own Type()).
enum class GradientAxis { Vertical, Horizontal };
template <>
struct engine::EnumNames<GradientAxis> {
  static const std::vector<std::string>* Get();
};

class Gradient : public engine::MeshEffect {
  ZEM_COMPONENT(Gradient)
  static void Declare(engine::TypeBuilder<Gradient>& t);

  GradientAxis GradientType = GradientAxis::Vertical;
  float Offset = 0.0f;  // moves the blend towards EndColor
  engine::Color StartColor{1.0f};
  engine::Color EndColor{0.0f, 0.0f, 0.0f, 1.0f};

  void ModifyMesh(std::vector<engine::UiVertex>& vertices) const override;
};
