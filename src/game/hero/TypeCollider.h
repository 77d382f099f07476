#pragma once
// The class of the hero's last contact. `top` is never assigned.
#include <string>
#include <vector>

#include "engine/core/TypeInfo.h"

enum class TypeCollider : int {
  top = 0,
  bottom = 1,
  right = 2,
  left = 3,
  front = 4,
  slower = 5,
};

template <>
struct engine::EnumNames<TypeCollider> {
  static const std::vector<std::string>* Get();
};
