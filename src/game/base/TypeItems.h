#pragma once
// The kinds of collectibles and boosters; also the kind of a countdown panel.
#include <string>
#include <vector>

#include "engine/core/TypeInfo.h"

enum class TypeItems : int {
  coin = 0,
  key = 1,
  sneaker = 2,
  magnet = 3,
  jetpack = 4,
  trampoline = 5,
  xpoint = 6,
  hoverboard = 7,
  scoreBooster = 8,
  headStart = 9,
  mysteryBox = 10,
  hoverbike = 11,
  balloon = 12,
  missions = 13,
  challenge = 14,
  nextGate = 15,
  roadBonus = 16,
  boxBonus = 17,
  startTunner = 18,
  endTunner = 19,
};

template <>
struct engine::EnumNames<TypeItems> {
  static const std::vector<std::string>* Get();
};
