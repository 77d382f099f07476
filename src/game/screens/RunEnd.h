#pragma once
// Small helpers shared by the run-end boxes and pages.
#include <string>

#include "engine/core/GameObject.h"

namespace run_end {

// Plays a sound clip once, when there is a sound to play and a player for it.
void PlayClip(const std::string& clip);
// The first-game-over bonus while it was never paid, else the game over.
void EndRunNow();
// The next page after game over or the new-best page: the mystery box when
// boxes were picked up, else the results; back home while neither page
// exists. `from` is the page root being left.
void MovePageOver(engine::GameObject* from);
// A text by its name in the current language, "" when it is not there.
std::string Text(const std::string& key);

}  // namespace run_end
