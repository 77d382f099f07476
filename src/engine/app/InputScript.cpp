#include "engine/app/InputScript.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace engine {
namespace {
// One frame at 60 Hz: gestures spread over frames like a real finger.
constexpr double kFrame = 1.0 / 60.0;
// A swipe travels 30% of the screen, well past any threshold the game sets.
constexpr float kSwipe = 0.3f;
// The second tap of a double tap follows after 0.1 s.
constexpr double kDoubleGap = 0.1;
// A bad line is quoted in its error only this far: a file may hold anything.
constexpr size_t kQuote = 80;

const struct {
  const char* name;
  InputScript::Command command;
} kCommands[] = {{"tap", InputScript::Command::Tap},     {"left", InputScript::Command::Left},
                 {"right", InputScript::Command::Right}, {"up", InputScript::Command::Up},
                 {"down", InputScript::Command::Down},   {"double", InputScript::Command::Double},
                 {"back", InputScript::Command::Back},   {"touch", InputScript::Command::Touch},
                 {"press", InputScript::Command::Press}};

std::string Quote(const std::string& s) {
  std::string out;
  for (char c : s.substr(0, kQuote)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  if (s.size() > kQuote) out += "...";
  return "\"" + out + "\"";
}
}  // namespace

const char* InputScript::Name(Command c) {
  for (auto& k : kCommands)
    if (k.command == c) return k.name;
  return "?";
}

bool InputScript::Named(const std::string& word, Command& out) {
  for (auto& k : kCommands)
    if (word == k.name) {
      out = k.command;
      return true;
    }
  return false;
}

InputScript InputScript::Parse(const std::string& text, const std::string& sourceName) {
  InputScript script;
  script.source = sourceName;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  auto fail = [&](const std::string& why) {
    throw std::invalid_argument(sourceName + ":" + std::to_string(lineNo) + ": " + why);
  };
  while (std::getline(in, line)) {
    ++lineNo;
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream ls(line);
    Entry e{};
    e.line = lineNo;
    std::string word, extra;
    // NaN and infinity pass a stream read but are no time.
    if (!(ls >> e.seconds) || !std::isfinite(e.seconds) || e.seconds < 0.0 || !(ls >> word))
      fail("expected \"SECONDS COMMAND\" with SECONDS >= 0, got " + Quote(line));
    if (!Named(word, e.command))
      fail("unknown command " + Quote(word) + " (tap, left, right, up, down, double, back, touch X Y, press NAME)");
    if (e.command == Command::Touch) {
      if (!(ls >> e.point.x >> e.point.y) || !std::isfinite(e.point.x) || !std::isfinite(e.point.y) ||
          e.point.x < 0.0f || e.point.y < 0.0f)
        fail("expected \"SECONDS touch X Y\" with X, Y >= 0 (screen pixels from the top-left), got " + Quote(line));
    } else if (e.command == Command::Press) {
      if (!(ls >> e.name)) fail("expected \"SECONDS press NAME\", got " + Quote(line));
    }
    if (ls >> extra) fail("expected \"SECONDS COMMAND\", got " + Quote(line));
    script.entries_.push_back(std::move(e));
  }
  // Sorted once here (a stable sort keeps the file's order at equal times),
  // so a long script costs n log n whatever order it was written in.
  std::stable_sort(script.entries_.begin(), script.entries_.end(),
                   [](const Entry& a, const Entry& b) { return a.seconds < b.seconds; });
  for (size_t i = 0; i < script.entries_.size(); ++i) script.Expand(script.entries_[i], i);
  std::stable_sort(script.events_.begin(), script.events_.end(),
                   [](const Raw& a, const Raw& b) { return a.at != b.at ? a.at < b.at : a.order < b.order; });
  return script;
}

void InputScript::Add(double seconds, Command c) {
  Entry e{};
  e.seconds = seconds;
  e.command = c;
  Add(std::move(e));
}

void InputScript::Add(Entry entry) {
  // Only a touch or a press reads its entry again (when it falls due).
  const bool kept = keepAdded_ || entry.command == Command::Touch || entry.command == Command::Press;
  if (kept) entries_.push_back(std::move(entry));
  // Consumed events are dropped now and then, keeping the storage: a long
  // autopilot run adds commands all the time.
  if (next_ >= 256 && next_ * 2 >= events_.size()) {
    events_.erase(events_.begin(), events_.begin() + static_cast<long>(next_));
    next_ = 0;
  }
  const size_t first = events_.size();
  Expand(kept ? entries_.back() : entry, kept ? entries_.size() - 1 : 0);
  // The new events go among the pending ones by time, then by order; new
  // commands are mostly the latest, so this insertion walks little and,
  // unlike a stable sort, takes no buffer.
  auto before = [](const Raw& a, const Raw& b) { return a.at != b.at ? a.at < b.at : a.order < b.order; };
  for (size_t i = std::max(first, next_ + 1); i < events_.size(); ++i)
    for (size_t j = i; j > next_ && before(events_[j], events_[j - 1]); --j) std::swap(events_[j], events_[j - 1]);
}

void InputScript::Expand(const Entry& e, size_t index) {
  const Vec2 centre{0.5f, 0.5f};
  uint64_t order = nextOrder_;
  int32_t target = -1;
  auto push = [&](double at, Raw::Kind kind, Vec2 where) { events_.push_back({at, kind, where, order++, target}); };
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
    case Command::Tap:
      tap(t);
      break;
    case Command::Double:
      tap(t);
      tap(t + kDoubleGap);
      break;
    case Command::Left:
      swipe({-1.0f, 0.0f});
      break;
    case Command::Right:
      swipe({1.0f, 0.0f});
      break;
    case Command::Up:
      swipe({0.0f, 1.0f});
      break;
    case Command::Down:
      swipe({0.0f, -1.0f});
      break;
    case Command::Back:
      push(t, Raw::KeyDown, centre);
      push(t + kFrame, Raw::KeyUp, centre);
      break;
    case Command::Touch:
    case Command::Press:
      // The point is known when the press falls due: a control is found
      // where it is shown then, and its release goes to the same place.
      target = static_cast<int32_t>(targets_.size());
      targets_.push_back({index});
      tap(t);
      break;
  }
  nextOrder_ = order;
}

Vec2 InputScript::PointOf(const Raw& r, Vec2 screen) {
  if (r.target < 0) return r.where * screen;
  Target& target = targets_[static_cast<size_t>(r.target)];
  if (r.kind != Raw::Press) return target.pixels;
  const Entry& e = entries_[target.entry];
  if (e.command == Command::Touch) {
    target.pixels = Vec2(e.point.x, screen.y - e.point.y);
    return target.pixels;
  }
  std::string why;
  const std::string where = source + (e.line > 0 ? ":" + std::to_string(e.line) : std::string()) + ": ";
  if (!locate) throw std::runtime_error(where + "press " + e.name + ": there is no interface to press in");
  if (!locate(e.name, target.pixels, why)) throw std::runtime_error(where + "press " + e.name + ": " + why);
  return target.pixels;
}

void InputScript::Feed(double now) {
  const Vec2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  // Half a frame of slack so an event at t = k/60 lands in frame k.
  while (next_ < events_.size() && events_[next_].at <= now + kFrame * 0.5) {
    const Raw& r = events_[next_];
    const Vec2 px = PointOf(r, screen);
    ++next_;
    switch (r.kind) {
      case Raw::Press:
        Input::PointerPress(px);
        break;
      case Raw::Move:
        Input::PointerMove(px);
        break;
      case Raw::Release:
        Input::PointerRelease(px);
        break;
      case Raw::KeyDown:
        Input::KeyPress(Key::Escape);
        break;
      case Raw::KeyUp:
        Input::KeyRelease(Key::Escape);
        break;
    }
    // A press and its release in one frame would hide the press from
    // per-frame readers: leave the rest for the next frame.
    if (r.kind == Raw::Press || r.kind == Raw::KeyDown) break;
  }
}

}  // namespace engine
