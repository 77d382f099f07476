// Starting a helper program (a browser, a file manager) without waiting for it.
#pragma once

#include <string>

namespace platform {

// Runs `program arg` from argv, not a command line, so nothing in `arg` is
// read by a shell. The child is reaped on a side thread: the game neither
// waits for it nor leaves a zombie. `what` names the caller in the log line
// written when the program cannot be started.
bool SpawnDetached(const std::string& program, const std::string& arg, const std::string& what);

}  // namespace platform
