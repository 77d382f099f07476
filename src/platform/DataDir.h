#pragma once
// Where the player's data (save store, device identity, logs) lives.
#include <string>

namespace platform {

// The folder given, or $XDG_DATA_HOME/zembrick, or ~/.local/share/zembrick.
// Creates it when missing unless `create` is false (tools that only read);
// throws std::runtime_error when that fails.
std::string ResolveDataDir(const std::string& requested, bool create = true);

// A free name beside `path` for keeping a file that is set aside:
// "<path>.<what>-YYYYMMDD-HHMMSS", with "-2", "-3"... when that is taken.
std::string AsidePath(const std::string& path, const std::string& what);

}  // namespace platform
