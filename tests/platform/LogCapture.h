#pragma once
// Collects the log lines written while it lives.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"

struct LogCapture {
  std::vector<std::string> lines;
  LogCapture() {
    engine::SetLogSink([this](std::string_view l) { lines.emplace_back(l); });
  }
  ~LogCapture() { engine::SetLogSink({}); }
  // How many lines contain `part`.
  int Count(std::string_view part) const {
    int n = 0;
    for (const std::string& l : lines) n += l.find(part) != std::string::npos;
    return n;
  }
  std::string All() const {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
  }
};
