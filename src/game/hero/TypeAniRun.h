/*
 * Gives each hero animation a fixed number, laid out so that related moves sit side by side and
 * can be tested by range. ToInt supplies the plain number, because an enum class does not convert
 * to int by itself.
 */
#pragma once
// Every hero animation, by number. The run styles are 2 to 11; the numbers
// are compared in ranges (jumps 12-19, jumps and falls 12-26), so keep the
// order.
#include <string>
#include <vector>

#include "engine/core/TypeInfo.h"

enum class TypeAniRun : int {
  none = 0,
  idleMenu = 1,
  runNormal = 2,
  runMagnet = 3,
  runSkis = 4,
  runSkisMagnet = 5,
  runRocket = 6,
  runRocketMagnet = 7,
  runCable = 8,
  runCableMagnet = 9,
  runJumper = 10,
  runBonus = 11,
  // Within the jumps, power adds 1, magnet 2 and skis 4, so jumpSkisMagnetPower is 12 + 4 + 2 + 1
  // = 19.
  jumpNormal = 12,
  jumpPower = 13,
  jumpMagnet = 14,
  jumpMagnetPower = 15,
  jumpSkis = 16,
  jumpSkisPower = 17,
  jumpSkisMagnet = 18,
  jumpSkisMagnetPower = 19,
  fallNormal = 20,
  fallMagnet = 21,
  fallSkis = 22,
  fallSkisMagnet = 23,
  fallRocket = 24,
  fallCable = 25,
  fallJumper = 26,
  // The left moves (27 to 34) and the right moves (35 to 42) keep the same order, 8 apart:
  // moveSkisLeft is 29 and moveSkisRight is 37.
  moveNormalLeft = 27,
  moveMagnetLeft = 28,
  moveSkisLeft = 29,
  moveSkisMagnetLeft = 30,
  moveRocketLeft = 31,
  moveRocketMagnetLeft = 32,
  moveCableLeft = 33,
  moveCableMagnetLeft = 34,
  moveNormalRight = 35,
  moveMagnetRight = 36,
  moveSkisRight = 37,
  moveSkisMagnetRight = 38,
  moveRocketRight = 39,
  moveRocketMagnetRight = 40,
  moveCableRight = 41,
  moveCableMagnetRight = 42,
  downNormal = 43,
  downMagnet = 44,
  downSkis = 45,
  downSkisMagnet = 46,
  callSkis = 47,
  balloonUp = 48,
  balloonDown = 49,
  balloonDriver = 50,
  seeSideLeft = 51,
  seeSideRight = 52,
  wallLeftSkis = 53,
  wallRightSkis = 54,
  wallLeftSkisMagnet = 55,
  wallRightSkisMagnet = 56,
  dieFront = 57,
  dieBack = 58,
  dieBackScene = 59,
  dieCatch = 60,
};

template <>
struct engine::EnumNames<TypeAniRun> {
  static const std::vector<std::string>* Get();
};

inline int ToInt(TypeAniRun t) { return static_cast<int>(t); }
