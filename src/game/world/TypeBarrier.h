#pragma once
// How a contact with an obstacle is treated by the hero.
#include <string>
#include <vector>

#include "engine/core/TypeInfo.h"

enum class TypeBarrier : int {
  normal = 0,
  alwaysFall = 1,  // every contact is head-on
  neverFall = 2,   // a contact from below or from the lane behind is a landing
  slowSpeed = 3,   // slows the hero instead of stopping it
};

template <>
struct engine::EnumNames<TypeBarrier> {
  static const std::vector<std::string>* Get();
};
