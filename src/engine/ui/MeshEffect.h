#pragma once
// A component that rewrites the vertices of the graphic on its object each
// time the graphic is drawn (vertex colours for gradients, for example).
// An image is drawn as four vertices: bottom-left, bottom-right, top-left,
// top-right, positions in screen pixels, colours starting white.
#include <vector>

#include "engine/core/Component.h"

namespace engine {

struct UiVertex {
  Vec2 position{0.0f};
  Color color{1.0f};
};

class MeshEffect : public Component {
 public:
  virtual void ModifyMesh(std::vector<UiVertex>& vertices) const = 0;
};

}  // namespace engine
