#pragma once
// How the hero goes down when an obstacle stops it; `policeCatch` is the
// chaser's catch.
#include <string>
#include <vector>

#include "engine/core/TypeInfo.h"

enum class TypeFalling : int {
  front = 0,
  back = 1,
  backScene = 2,  // thrown back at the camera: the crack effect follows
  policeCatch = 3,
};

template <>
struct engine::EnumNames<TypeFalling> {
  static const std::vector<std::string>* Get();
};

// The name of a fall kind ("front", "back", ...).
const std::string& TypeFallingName(TypeFalling type);
