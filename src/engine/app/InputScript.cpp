#include "engine/app/InputScript.h"

#include <algorithm>
#include <sstream>

namespace engine {
namespace {
// One frame at 60 Hz: gestures spread over frames like a real finger.
constexpr double kFrame = 1.0 / 60.0;
// A swipe travels 30% of the screen, well past any threshold the game sets.
constexpr float kSwipe = 0.3f;
// The second tap of a double tap follows after 0.1 s.
constexpr double kDoubleGap = 0.1;

const struct {
  const char* name;
  InputScript::Command command;
} kCommands[] = {{"tap", InputScript::Command::Tap},     {"left", InputScript::Command::Left},
                 {"right", InputScript::Command::Right}, {"up", InputScript::Command::Up},
                 {"down", InputScript::Command::Down},   {"double", InputScript::Command::Double},
                 {"back", InputScript::Command::Back}};
}  // namespace

const char* InputScript::Name(Command c) {
  for (auto& k : kCommands)
    if (k.command == c) return k.name;
  return "?";
}

InputScript InputScript::Parse(const std::string& text, const std::string& sourceName) {
  InputScript script;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream ls(line);
    double seconds = 0.0;
    std::string word, extra;
    if (!(ls >> seconds) || !(ls >> word) || (ls >> extra) || seconds < 0.0) {
      throw std::invalid_argument(sourceName + ":" + std::to_string(lineNo) +
                                  ": expected \"SECONDS COMMAND\" with SECONDS >= 0, got \"" + line + "\"");
    }
    bool known = false;
    for (auto& k : kCommands)
      if (word == k.name) {
        script.Add(seconds, k.command);
        known = true;
      }
    if (!known)
      throw std::invalid_argument(sourceName + ":" + std::to_string(lineNo) + ": unknown command \"" + word +
                                  "\" (tap, left, right, up, down, double, back)");
  }
  return script;
}

void InputScript::Add(double seconds, Command c) {
  entries_.push_back({seconds, c});
  // Consumed events are dropped now and then, keeping the storage: a long
  // autopilot run adds commands all the time.
  if (next_ >= 256 && next_ * 2 >= events_.size()) {
    events_.erase(events_.begin(), events_.begin() + static_cast<long>(next_));
    next_ = 0;
  }
  const size_t first = events_.size();
  Expand(entries_.back());
  // The new events go among the pending ones by time, then by order; new
  // commands are mostly the latest, so this insertion walks little and,
  // unlike a stable sort, takes no buffer.
  auto before = [](const Raw& a, const Raw& b) { return a.at != b.at ? a.at < b.at : a.order < b.order; };
  for (size_t i = std::max(first, next_ + 1); i < events_.size(); ++i)
    for (size_t j = i; j > next_ && before(events_[j], events_[j - 1]); --j) std::swap(events_[j], events_[j - 1]);
}

void InputScript::Expand(const Entry& e) {
  const Vec2 centre{0.5f, 0.5f};
  uint64_t order = nextOrder_;
  auto push = [&](double at, Raw::Kind kind, Vec2 where) { events_.push_back({at, kind, where, order++}); };
  const double t = e.seconds;
  auto tap = [&](double at) {
    push(at, Raw::Press, centre);
    push(at + kFrame, Raw::Release, centre);
  };
  auto swipe = [&](Vec2 dir) {
    push(t, Raw::Press, centre);
    push(t + kFrame, Raw::Move, centre + dir * (kSwipe * 0.5f));
    push(t + 2 * kFrame, Raw::Move, centre + dir * kSwipe);
    push(t + 3 * kFrame, Raw::Release, centre + dir * kSwipe);
  };
  switch (e.command) {
    case Command::Tap: tap(t); break;
    case Command::Double:
      tap(t);
      tap(t + kDoubleGap);
      break;
    case Command::Left: swipe({-1.0f, 0.0f}); break;
    case Command::Right: swipe({1.0f, 0.0f}); break;
    case Command::Up: swipe({0.0f, 1.0f}); break;
    case Command::Down: swipe({0.0f, -1.0f}); break;
    case Command::Back:
      push(t, Raw::KeyDown, centre);
      push(t + kFrame, Raw::KeyUp, centre);
      break;
  }
  nextOrder_ = order;
}

void InputScript::Feed(double now) {
  const Vec2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  // Half a frame of slack so an event at t = k/60 lands in frame k.
  while (next_ < events_.size() && events_[next_].at <= now + kFrame * 0.5) {
    const Raw& r = events_[next_++];
    const Vec2 px = r.where * screen;
    switch (r.kind) {
      case Raw::Press: Input::PointerPress(px); break;
      case Raw::Move: Input::PointerMove(px); break;
      case Raw::Release: Input::PointerRelease(px); break;
      case Raw::KeyDown: Input::KeyPress(Key::Escape); break;
      case Raw::KeyUp: Input::KeyRelease(Key::Escape); break;
    }
    // A press and its release in one frame would hide the press from
    // per-frame readers: leave the rest for the next frame.
    if (r.kind == Raw::Press || r.kind == Raw::KeyDown) break;
  }
}

}  // namespace engine
