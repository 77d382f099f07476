#pragma once
// One scene's pooled segments: element j was built for code j of the scene.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

struct ListUseTerrain {
  ListUseTerrain() = default;
  explicit ListUseTerrain(std::vector<engine::Ref<engine::GameObject>> segments) : listTerrain(std::move(segments)) {}
  std::vector<engine::Ref<engine::GameObject>> listTerrain;
};
