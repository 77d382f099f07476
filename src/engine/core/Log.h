#pragma once
// Plain log lines, no levels: the game's debug output is one line at a time.
// The sink is set by the app (stderr by default); the core never opens files.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

using LogSink = std::function<void(std::string_view line)>;

// Writes one line to the current sink.
void Log(std::string_view line);
// Replaces the sink; an empty function restores the stderr sink.
void SetLogSink(LogSink sink);

}  // namespace engine
