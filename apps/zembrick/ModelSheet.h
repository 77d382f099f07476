#pragma once
// `zembrick models`: close-up pictures of the game's models (road power-ups,
// heroes, the hero wearing each power-up, hoverboards) on a plain road under
// the run's light, one picture each plus a contact sheet, so the people who
// make them can see whether they read at phone size.
#include <string>
#include <vector>

struct ModelSheetCommand {
  std::string contentDir;
  std::string outDir;
  std::string size = "480x800";
  std::vector<std::string> only;  // picture names to make; empty: all
};

// Returns the exit code: 0 when every picture was made.
int RunModelSheetCommand(const ModelSheetCommand& c);
