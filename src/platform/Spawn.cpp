/*
 * Starts a program with one argument and leaves a detached thread to wait for its exit.
 */
#include "platform/Spawn.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>
#include <vector>

#include "engine/core/Log.h"

extern char** environ;

namespace platform {

bool SpawnDetached(const std::string& program, const std::string& arg, const std::string& what) {
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(arg.c_str()), nullptr};
  pid_t pid = 0;
  // The error number is the return value itself, not errno.
  const int err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (err != 0) {
    engine::Log(what + ": cannot start " + program + " (error " + std::to_string(err) + ")");
    return false;
  }
  // `pid` is captured by value, since this call returns while the thread still waits.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace platform
