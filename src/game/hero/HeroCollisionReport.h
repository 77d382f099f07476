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
// True once the run is over for good: the save-me offer ran out or was
// refused, or the hero left the world.
bool Ended();
// The result line: simulated seconds, distance, score, coins, cause,
// segment code and lane, as one JSON object.
std::string Line();
// Back to nothing recorded (tests).
void Clear();

}  // namespace hero_crash
