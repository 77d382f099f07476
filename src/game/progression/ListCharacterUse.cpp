/*
 * Rebuilds the registry's hero and hoverboard lists from the scene's, keeping the order and
 * skipping empty references.
 */
#include "game/progression/ListCharacterUse.h"

#include "game/base/Modules.h"

void ListCharacterUse::OnCreate() {
  Modules::listHeroUse.clear();
  for (const auto& h : listHeroUse)
    if (h) Modules::listHeroUse.push_back(h);
  Modules::listSkisUse.clear();
  for (const auto& s : listSkisUse)
    if (s) Modules::listSkisUse.push_back(s);
}
