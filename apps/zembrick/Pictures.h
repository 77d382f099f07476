#pragma once
// `zembrick pictures`: renders the home screen, every dialog and page and the
// run at several moments, at several window sizes, offscreen into a folder,
// with one contact sheet per size, so the whole game can be looked at at once.
#include <string>
#include <vector>

struct PicturesCommand {
  std::string program;     // this executable, run once per picture
  std::string contentDir;  // the game's data
  std::string outDir;
  std::vector<std::string> sizes;  // "WxH"
  std::vector<std::string> only;   // picture names to make; empty: all
  int jobs = 3;
  std::string safeArea;  // "T,R,B,L" of a 480-wide portrait screen; empty: none
};

// Returns the exit code: 0 when every picture was made.
int RunPicturesCommand(const PicturesCommand& c);
