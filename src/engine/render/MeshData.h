#pragma once
// Meshes made in code, as plain vertex and index arrays (the GL backend
// uploads them). Every mesh spans -0.5..0.5 on each axis; long faces are
// cut along z so the curved-world bend, which moves vertices only, can
// curve them.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;  // triangles
};

class MeshBuilder {
 public:
  // The names Build knows: box, wedge, cylinder, sphere, capsule, plane, quad, disc.
  static const std::vector<std::string>& Names();
  // The named mesh; empty data for an unknown name. `cutsZ` > 0 overrides
  // the cuts along z of boxes, wedges and planes.
  static MeshData Build(const std::string& name, int cutsZ = 0);
  // Cuts along z used for boxes, wedges and planes: enough that a 20-unit
  // car or a 100-unit road piece bends smoothly.
  static constexpr int kBoxCutsZ = 8;
  static constexpr int kPlaneCutsZ = 32;
};

}  // namespace engine
