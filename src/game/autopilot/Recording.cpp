/*
 * Turns a run into line-based text and reads it back. Write puts out the settings, the store, the
 * inputs and the end in that order, and checks none of them. Parse takes one line at a time, picks
 * the case by its first word and throws at the first line that breaks a rule, so a recording
 * without an end can be written but not read. Escape and Unescape keep free text to one word,
 * which lets Parse split lines at spaces.
 */
#include "game/autopilot/Recording.h"

#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

constexpr const char* kMagic = "zembrick-recording";
constexpr int kVersion = 1;

// Spaces, '%' and anything unprintable as %XX, so every field is one word.
std::string Escape(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    // Bytes of UTF-8 letters lie above 0x7e, so each is escaped on its own: "é" (C3 A9) becomes
    // %C3%A9. A '%' becomes %25, or Unescape would take it for the start of a code.
    if (c > 0x20 && c < 0x7f && c != '%') {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

bool Unescape(const std::string& s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // A '%' needs two characters after it: "%3B" has i + 2 = 2 below size 3 and passes, "%3" has
    // size 2 and is refused. The hex check also keeps std::stoi below from throwing.
    if (i + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(s[i + 2])))
      return false;
    out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
    i += 2;
  }
  return true;
}

bool IsDeviceId(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) return false;
  return true;
}

// An "input" line holds a gesture of its own; touches and presses have lines of theirs.
bool CommandNamed(const std::string& word, engine::InputScript::Command& out) {
  using C = engine::InputScript::Command;
  return engine::InputScript::Named(word, out) && out != C::Touch && out != C::Press;
}

// printf into a string of whatever length the values need.
template <typename... A>
std::string Format(const char* format, A... args) {
  // The first call only measures, without the terminator; the second writes size() + 1 bytes, so
  // its terminator lands on the string's own. A format error gives an empty string.
  const int n = std::snprintf(nullptr, 0, format, args...);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  std::snprintf(out.data(), out.size() + 1, format, args...);
  return out;
}

}  // namespace

std::string Recording::Write() const {
  std::string out = Format("%s %d\nseed %" PRIu64 "\nclock %" PRId64 "\nscreen %d %d\nsave-me %s\n", kMagic, kVersion,
                           seed, clockEpoch, width, height, payWhenKeysAllow ? "always" : "never");
  if (!deviceId.empty()) out += "device-id " + deviceId + "\n";
  for (const auto& e : store) {
    if (e.isInt)
      out += "store-int " + Escape(e.key) + " " + std::to_string(e.intValue) + "\n";
    else
      out += "store-text " + Escape(e.key) + " " + Escape(e.text) + "\n";
  }
  // 17 digits bring a double back exactly and 9 a float, so Parse returns the very times and
  // points recorded; the end score is rounded to three decimals instead.
  for (const Input& i : inputs) {
    if (i.touch)
      out += Format("touch %" PRId64 " %.17g %.9g %.9g\n", i.frame, i.seconds, i.x, i.y);
    else if (i.command == engine::InputScript::Command::Press)
      out += Format("press %" PRId64 " %.17g ", i.frame, i.seconds) + Escape(i.name) + "\n";
    else
      out += Format("input %" PRId64 " %.17g %s\n", i.frame, i.seconds, engine::InputScript::Name(i.command));
  }
  // Whatever the cause or the score, the end line is written whole.
  if (hasEnd)
    out += Format("end %" PRId64 " %.3f %d ", end.frame, end.score, end.coins) +
           Escape(end.cause.empty() ? std::string("-") : end.cause) + "\n";
  return out;
}

Recording Recording::Parse(const std::string& text, const std::string& sourceName) {
  Recording r;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  // Always throws, so nothing after a call to it runs. lineNo counts skipped lines too, and after
  // the loop it is the last line of the text.
  auto fail = [&](const std::string& why) {
    throw std::invalid_argument(sourceName + ":" + std::to_string(lineNo) + ": " + why);
  };
  bool sawMagic = false;
  while (std::getline(in, line)) {
    ++lineNo;
    // getline leaves the CR of a CR LF ending; a blank line would then not be empty and would fail
    // as an unknown item.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    std::string word, extra;
    ls >> word;
    if (!sawMagic) {
      int version = 0;
      if (word != kMagic || !(ls >> version)) fail("not a zembrick recording");
      if (version != kVersion)
        fail("recording version " + std::to_string(version) + ", this game reads " + std::to_string(kVersion));
      sawMagic = true;
      continue;
    }
    if (r.hasEnd) fail("\"" + word + "\" after the end line");
    // Items may come in any order between the first line and the end; an absent one keeps its
    // default from Recording, such as 480 by 800 for the screen.
    bool ok = true;
    if (word == "seed") {
      ok = static_cast<bool>(ls >> r.seed);
    } else if (word == "clock") {
      ok = static_cast<bool>(ls >> r.clockEpoch);
    } else if (word == "screen") {
      ok = (ls >> r.width >> r.height) && r.width > 0 && r.height > 0 && r.width <= 16384 && r.height <= 16384;
    } else if (word == "save-me") {
      std::string v;
      ok = (ls >> v) && (v == "never" || v == "always");
      r.payWhenKeysAllow = v == "always";
    } else if (word == "device-id") {
      // It becomes a file's content in the replay's own folder: only an identifier will do.
      ok = (ls >> r.deviceId) && IsDeviceId(r.deviceId);
    } else if (word == "store-int" || word == "store-text") {
      std::string key, value;
      platform::SettingsStore::Entry e;
      ok = (ls >> key) && Unescape(key, e.key) && !e.key.empty();
      if (ok && word == "store-int") {
        ok = static_cast<bool>(ls >> e.intValue);
        e.isInt = true;
      } else if (ok) {
        // An empty text has no word at all.
        if (ls >> value) ok = Unescape(value, e.text);
      }
      if (ok) r.store.push_back(std::move(e));
    } else if (word == "input" || word == "touch" || word == "press") {
      Input i{};
      std::string name;
      ok =
          static_cast<bool>(ls >> i.frame >> i.seconds) && i.frame >= 0 && std::isfinite(i.seconds) && i.seconds >= 0.0;
      if (ok && word == "input") {
        ok = (ls >> name) && CommandNamed(name, i.command);
      } else if (ok && word == "touch") {
        i.touch = true;
        ok = (ls >> i.x >> i.y) && i.x >= 0.0f && i.x <= 1.0f && i.y >= 0.0f && i.y <= 1.0f;
      } else if (ok) {
        i.command = engine::InputScript::Command::Press;
        ok = (ls >> name) && Unescape(name, i.name) && !i.name.empty() &&
             i.name.find_first_of(" \t\r\n") == std::string::npos;
      }
      // Equal times and frames pass, so several commands may share one frame.
      if (ok && !r.inputs.empty() && (i.seconds < r.inputs.back().seconds || i.frame < r.inputs.back().frame))
        fail("inputs out of order");
      // The frame is when the command was given, at 60 frames a second.
      if (ok && std::abs(i.seconds * 60.0 - static_cast<double>(i.frame)) > 1.0)
        fail("input frame " + std::to_string(i.frame) + " does not match its time");
      if (ok) r.inputs.push_back(std::move(i));
    } else if (word == "end") {
      std::string cause;
      ok = (ls >> r.end.frame >> r.end.score >> r.end.coins >> cause) && Unescape(cause, r.end.cause);
      // "-" stands for an empty cause, which would leave no word to read; a cause that is itself
      // "-" also comes back empty.
      if (r.end.cause == "-") r.end.cause.clear();
      ok = ok && r.end.frame >= 0 && std::isfinite(r.end.score) && r.end.coins >= 0;
      r.hasEnd = ok;
    } else {
      fail("unknown item \"" + word + "\"");
    }
    if (!ok || (ls >> extra))
      fail("malformed \"" + word + "\" line: \"" + line.substr(0, 80) + (line.size() > 80 ? "...\"" : "\""));
  }
  if (!sawMagic) fail("empty: not a zembrick recording");
  // A replay runs to the recorded end: without it there is nothing to stop at.
  if (!r.hasEnd) fail("no \"end\" line: the recording is cut short");
  // Inputs are in frame order, so checking the last covers them all. With the end at 3912, an
  // input at 3913 passes and one at 3914 is refused.
  if (!r.inputs.empty() && r.inputs.back().frame > r.end.frame + 1)
    fail("input at frame " + std::to_string(r.inputs.back().frame) + " after the end at frame " +
         std::to_string(r.end.frame));
  return r;
}
