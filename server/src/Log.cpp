/*
 * Builds each line whole in memory, as a UTC time stamp, the level's word and the text, and hands
 * it to standard error. Log in the header asks LogEnabled before formatting anything; LogLine
 * itself does not look at the level.
 */
#include "Log.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>

namespace zem::server {

static std::atomic<int> gLevel{static_cast<int>(LogLevel::info)};

void SetLogLevel(LogLevel level) { gLevel = static_cast<int>(level); }
bool LogEnabled(LogLevel level) { return static_cast<int>(level) >= gLevel.load(std::memory_order_relaxed); }

void LogLine(LogLevel level, const std::string& text) {
  // Indexed by the level's number, so the words must keep the order of LogLevel.
  static const char* names[] = {"debug", "info", "warn", "error"};
  const auto now = std::chrono::system_clock::now();
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  const int ms =
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  std::string line = stamp;
  line += names[static_cast<int>(level)];
  line += ' ';
  line += text;
  line += '\n';
  // One write() keeps lines whole when several loops log at once.
  ssize_t ignored = ::write(2, line.data(), line.size());
  (void)ignored;
}

}  // namespace zem::server
