#include "platform/DataDir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace platform {

std::string ResolveDataDir(const std::string& requested) {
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
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir))
    throw std::runtime_error("cannot create the data folder " + dir.string() + (ec ? ": " + ec.message() : ""));
  return dir.string();
}

}  // namespace platform
