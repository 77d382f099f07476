#pragma once
// The game's coarse status. Stored as int; `pause` is declared but never
// entered (pausing sets the time scale to 0 instead).
enum class StatusGame : int {
  menu = 0,
  start = 1,
  play = 2,
  pause = 3,
  flyScene = 4,
  over = 5,
  bonusEffect = 6,
  stop = 7,
};
