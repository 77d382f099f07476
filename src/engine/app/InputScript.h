#pragma once
// Timed input for headless and scripted runs: one "SECONDS COMMAND" per line.
// Commands: tap, left, right, up, down, double, back; "touch X Y" taps a
// screen pixel (from the top-left corner, as in a screenshot); "press NAME"
// taps the centre of the shown interface control of that name (an object
// name, or a tail of its path such as "MessageSetting/ButtonClose"). Each
// command becomes the pointer or key events a player's finger would make, so
// scripted runs go through the same touch path as real ones. Blank lines and
// lines starting with # are skipped.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Input.h"

namespace engine {

class InputScript {
 public:
  enum class Command { Tap, Left, Right, Up, Down, Double, Back, Touch, Press };
  struct Entry {
    double seconds;
    Command command;
    Vec2 point{0.0f};       // Touch: pixels from the top-left corner
    std::string name = {};  // Press: the control
    int line = 0;           // where it was written, for errors; 0 when added by code
  };

  // Throws std::invalid_argument naming the source and the line.
  static InputScript Parse(const std::string& text, const std::string& sourceName);
  static const char* Name(Command c);
  // The command of a word, for readers of other formats; false if unknown.
  static bool Named(const std::string& word, Command& out);

  void Add(double seconds, Command c);
  void Add(Entry e);
  const std::vector<Entry>& Entries() const { return entries_; }
  // With false, commands added later that need no entry when they fall due
  // (all but touch and press) are not listed in Entries(): a long autopilot
  // run that records nothing keeps no growing list.
  void KeepAddedEntries(bool keep) { keepAdded_ = keep; }

  // Finds a control by name for "press": its centre in screen pixels
  // (origin bottom-left), or false with why it cannot be pressed now.
  using Locator = std::function<bool(const std::string& name, Vec2& pixels, std::string& why)>;
  Locator locate;
  // Named in errors: the script's file.
  std::string source = "input";

  // Feeds every raw event due at or before `now` (seconds of the driver's
  // clock) into Input. Call once per frame after Input::BeginFrame. Throws
  // std::runtime_error when a "press" names a control that is not shown.
  void Feed(double now);
  bool Finished() const { return next_ >= events_.size(); }

 private:
  struct Raw {
    double at;
    enum Kind { Press, Move, Release, KeyDown, KeyUp } kind;
    Vec2 where;  // fraction of the screen, 0..1, origin bottom-left
    uint64_t order;
    int32_t target = -1;  // a touch or press: its point in targets_
  };
  struct Target {
    size_t entry;
    Vec2 pixels{0.0f};  // origin bottom-left, once known
  };
  void Expand(const Entry& e, size_t index);
  Vec2 PointOf(const Raw& r, Vec2 screen);
  std::vector<Entry> entries_;
  bool keepAdded_ = true;
  std::vector<Raw> events_ = [] {  // from next_ on: pending, by time then order
    std::vector<Raw> v;
    v.reserve(1024);  // an autopilot run's pending commands fit; consumed ones are dropped
    return v;
  }();
  std::vector<Target> targets_;
  size_t next_ = 0;
  uint64_t nextOrder_ = 0;
};

}  // namespace engine
