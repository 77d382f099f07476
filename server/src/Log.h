#pragma once
// Plain log lines on standard error, one write per line so threads never interleave.
#include <sstream>
#include <string>

namespace zem::server {

enum class LogLevel { debug, info, warn, error };

void SetLogLevel(LogLevel level);
bool LogEnabled(LogLevel level);
void LogLine(LogLevel level, const std::string& text);

template <typename... Parts>
void Log(LogLevel level, const Parts&... parts) {
  if (!LogEnabled(level)) return;
  std::ostringstream out;
  (out << ... << parts);
  LogLine(level, out.str());
}

}  // namespace zem::server
