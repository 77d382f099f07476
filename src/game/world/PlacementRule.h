#pragma once
// Whether a barrier or a collectible may show up when its segment is placed,
// by the game's state: always in a run; at the start, on the menu and in a
// flight only when its near edge is past rangeTakeOff, so nothing appears
// right in front of a hero that is starting or landing.
#include "game/base/Modules.h"

inline bool MayShowOnPlacement(float nearEdgeZ) {
  const bool farEnough = nearEdgeZ > Modules::rangeTakeOff;
  switch (Modules::statusGame) {
    case StatusGame::play:
      return true;
    case StatusGame::flyScene:
    case StatusGame::menu:
    case StatusGame::start:
      return farEnough;
    case StatusGame::bonusEffect:
      return Modules::useBonus || farEnough;
    default:
      return false;
  }
}
