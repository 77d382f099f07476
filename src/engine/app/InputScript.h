#pragma once
// Timed input for headless runs: one "SECONDS COMMAND" per line, commands
// tap, left, right, up, down, double, back. Each command becomes the pointer
// or key events a player's finger would make, so scripted runs go through the
// same touch path as real ones. Blank lines and lines starting with # are
// skipped.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Input.h"

namespace engine {

class InputScript {
 public:
  enum class Command { Tap, Left, Right, Up, Down, Double, Back };
  struct Entry {
    double seconds;
    Command command;
  };

  // Throws std::invalid_argument naming the source and the line.
  static InputScript Parse(const std::string& text, const std::string& sourceName);
  static const char* Name(Command c);

  void Add(double seconds, Command c);
  const std::vector<Entry>& Entries() const { return entries_; }

  // Feeds every raw event due at or before `now` (seconds of the driver's
  // clock) into Input. Call once per frame after Input::BeginFrame.
  void Feed(double now);
  bool Finished() const { return next_ >= events_.size(); }

 private:
  struct Raw {
    double at;
    enum Kind { Press, Move, Release, KeyDown, KeyUp } kind;
    Vec2 where;  // fraction of the screen, 0..1, origin bottom-left
    uint64_t order;
  };
  void Expand(const Entry& e);
  std::vector<Entry> entries_;
  std::vector<Raw> events_;  // from next_ on: pending, by time then order
  size_t next_ = 0;
  uint64_t nextOrder_ = 0;
};

}  // namespace engine
