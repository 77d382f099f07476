/*
 * Picks the folder for the player's data and finds unused names for files set aside; only the
 * folder function changes the disk, and only when asked to create.
 */
#include "platform/DataDir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "engine/core/Clock.h"

namespace platform {

std::string ResolveDataDir(const std::string& requested, bool create) {
  std::filesystem::path dir;
  if (!requested.empty()) {
    dir = requested;
  } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    dir = std::filesystem::path(xdg) / "zembrick";
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    dir = std::filesystem::path(home) / ".local" / "share" / "zembrick";
  } else {
    dir = std::filesystem::current_path() / "zembrick-data";
  }
  if (!create) return dir.string();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // The folder's presence decides, and ec only adds the reason: a plain file standing at that path
  // ends here too.
  if (!std::filesystem::is_directory(dir))
    throw std::runtime_error("cannot create the data folder " + dir.string() + (ec ? ": " + ec.message() : ""));
  return dir.string();
}

std::string AsidePath(const std::string& path, const std::string& what) {
  const engine::DateTime t = engine::Clock::Now();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  const std::string base = path + "." + what + "-" + stamp;
  std::string target = base;
  std::error_code ec;
  // A leftover "-wal" file counts as taken as well, so a store moved to the new name cannot meet
  // another one's log.
  for (int n = 2; std::filesystem::exists(target, ec) || std::filesystem::exists(target + "-wal", ec); ++n)
    target = base + "-" + std::to_string(n);
  return target;
}

}  // namespace platform
