#pragma once
// Runs the built game binary as a player or a script would, and collects
// what it prints. Shared by every test that drives the program from outside.
#include <cstdio>
#include <filesystem>
#include <string>

namespace test_support {

// The game binary of this build.
inline std::string GamePath() { return std::string(ZEM_TEST_BINARY_DIR) + "/zembrick"; }
inline bool GameBuilt() { return std::filesystem::exists(GamePath()); }

struct GameRun {
  int status = -1;  // as pclose gives it: 0 for a clean exit
  std::string out;  // standard output, and standard error when asked for
};

// Runs `zembrick ARGS` (ARGS is shell text: quote paths) with a neutral
// language, standard error kept or dropped.
inline GameRun RunGame(const std::string& args, bool withStderr = false) {
  const std::string cmd =
      "env -u LC_ALL -u LC_MESSAGES LANG=C '" + GamePath() + "' " + args + (withStderr ? " 2>&1" : " 2>/dev/null");
  GameRun run;
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return run;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, pipe)) run.out += buf;
  run.status = pclose(pipe);
  return run;
}

}  // namespace test_support
