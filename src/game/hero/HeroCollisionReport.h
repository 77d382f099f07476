#pragma once
// What ended the run, for the headless result line: the cause, the segment
// and lane of the crash, and the distance run. Kept by the hero's hits;
// polled once per frame by whoever prints the result.
#include <string>

#include "game/world/TypeFalling.h"

class HeroController;

namespace hero_crash {

struct Crash {
  bool pending = false;      // a run-ending hit of this life
  bool offerOpened = false;  // its save-me offer was shown
  std::string cause;         // a fall kind's name, "caught" or "leftWorld"
  std::string segment;       // code of the segment under the hero
  int lane = 0;
};

// The next Record names this cause instead of the fall kind.
void Note(const std::string& cause);
void Record(const HeroController& hero, TypeFalling typeDie);
void NoteOfferOpened();
const Crash& Last();
// Once per frame: adds the distance the world moved and forgets a crash
// that a save-me undid.
void Track();
// Back to nothing recorded (tests).
void Clear();

}  // namespace hero_crash
