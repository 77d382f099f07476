#include "game/presentation/Gradient.h"

#include <algorithm>

const std::vector<std::string>* engine::EnumNames<GradientAxis>::Get() {
  static const std::vector<std::string> n = {"Vertical", "Horizontal"};
  return &n;
}

void Gradient::Declare(engine::TypeBuilder<Gradient>& t) {
  t.Field("GradientType", &Gradient::GradientType)
      .Field("Offset", &Gradient::Offset)
      .Field("StartColor", &Gradient::StartColor)
      .Field("EndColor", &Gradient::EndColor);
}

void Gradient::ModifyMesh(std::vector<engine::UiVertex>& vertices) const {
  if (!enabled() || vertices.empty()) return;
  const bool vertical = GradientType == GradientAxis::Vertical;
  auto coordinate = [vertical](const engine::UiVertex& v) { return vertical ? v.position.y : v.position.x; };
  float low = coordinate(vertices.front()), high = low;
  for (const engine::UiVertex& v : vertices) {
    low = std::min(low, coordinate(v));
    high = std::max(high, coordinate(v));
  }
  // Every vertex at one coordinate: 1 / (max - min) would be infinite, and
  // 0 x infinity not a number; such a mesh gets the blend's middle instead.
  const float span = high - low;
  for (engine::UiVertex& v : vertices) {
    const float t = std::clamp((span > 0.0f ? (coordinate(v) - low) / span : 0.5f) - Offset, 0.0f, 1.0f);
    v.color = EndColor + (StartColor - EndColor) * t;
  }
}
