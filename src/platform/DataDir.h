#pragma once
// Where the player's data (save store, device identity, logs) lives.
#include <string>

namespace platform {

// The folder given, or $XDG_DATA_HOME/zembrick, or ~/.local/share/zembrick.
// Creates it when missing; throws std::runtime_error when that fails.
std::string ResolveDataDir(const std::string& requested);

}  // namespace platform
