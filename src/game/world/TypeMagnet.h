#pragma once
// What a magnet field is worn on, which decides when it pulls: the magnet
// always, the jump shoes only without the magnet, the hoverboard only when
// neither the magnet nor the shoes run.
#include <string>
#include <vector>

#include "engine/core/TypeInfo.h"

enum class TypeMagnet : int {
  magnet = 0,
  sneaker = 1,
  hoverboard = 2,
};

template <>
struct engine::EnumNames<TypeMagnet> {
  static const std::vector<std::string>* Get();
};
