#pragma once
// The hero's coarse status, as the chaser echoes it. `down`, `left` and
// `right` are kept for their numbers: a roll is marked by isDown instead.
#include <string>
#include <vector>

#include "engine/core/TypeInfo.h"

enum class StatusHero : int {
  idle = 0,
  run = 1,
  jump = 2,
  down = 3,
  left = 4,
  right = 5,
  fall = 6,
  fallA = 7,
  fallB = 8,
  fallC = 9,
};

template <>
struct engine::EnumNames<StatusHero> {
  static const std::vector<std::string>* Get();
};
