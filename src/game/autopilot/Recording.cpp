#include "game/autopilot/Recording.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <sstream>

namespace {

constexpr const char* kMagic = "zembrick-recording";
constexpr int kVersion = 1;

// Spaces, '%' and anything unprintable as %XX, so every field is one word.
std::string Escape(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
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

bool CommandNamed(const std::string& word, engine::InputScript::Command& out) {
  using C = engine::InputScript::Command;
  for (C c : {C::Tap, C::Left, C::Right, C::Up, C::Down, C::Double, C::Back})
    if (word == engine::InputScript::Name(c)) {
      out = c;
      return true;
    }
  return false;
}

}  // namespace

std::string Recording::Write() const {
  std::string out;
  char buf[256];
  std::snprintf(buf, sizeof buf, "%s %d\nseed %" PRIu64 "\nclock %" PRId64 "\nscreen %d %d\nsave-me %s\n", kMagic,
                kVersion, seed, clockEpoch, width, height, payWhenKeysAllow ? "always" : "never");
  out += buf;
  if (!deviceId.empty()) out += "device-id " + deviceId + "\n";
  for (const auto& e : store) {
    if (e.isInt)
      out += "store-int " + Escape(e.key) + " " + std::to_string(e.intValue) + "\n";
    else
      out += "store-text " + Escape(e.key) + " " + Escape(e.text) + "\n";
  }
  for (const Input& i : inputs) {
    if (i.touch)
      std::snprintf(buf, sizeof buf, "touch %" PRId64 " %.17g %.9g %.9g\n", i.frame, i.seconds, i.x, i.y);
    else
      std::snprintf(buf, sizeof buf, "input %" PRId64 " %.17g %s\n", i.frame, i.seconds,
                    engine::InputScript::Name(i.command));
    out += buf;
  }
  if (hasEnd) {
    std::snprintf(buf, sizeof buf, "end %" PRId64 " %.3f %d %s\n", end.frame, end.score, end.coins,
                  Escape(end.cause.empty() ? std::string("-") : end.cause).c_str());
    out += buf;
  }
  return out;
}

Recording Recording::Parse(const std::string& text, const std::string& sourceName) {
  Recording r;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  auto fail = [&](const std::string& why) {
    throw std::invalid_argument(sourceName + ":" + std::to_string(lineNo) + ": " + why);
  };
  bool sawMagic = false;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    std::string word, extra;
    ls >> word;
    if (!sawMagic) {
      int version = 0;
      if (word != kMagic || !(ls >> version)) fail("not a zembrick recording");
      if (version != kVersion) fail("recording version " + std::to_string(version) + ", this game reads " +
                                    std::to_string(kVersion));
      sawMagic = true;
      continue;
    }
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
    } else if (word == "input") {
      Input i{};
      std::string name;
      ok = (ls >> i.frame >> i.seconds >> name) && i.frame >= 0 && i.seconds >= 0.0 && CommandNamed(name, i.command);
      if (ok && !r.inputs.empty() && i.seconds < r.inputs.back().seconds) fail("inputs out of order");
      if (ok) r.inputs.push_back(i);
    } else if (word == "touch") {
      Input i{};
      i.touch = true;
      ok = (ls >> i.frame >> i.seconds >> i.x >> i.y) && i.frame >= 0 && i.seconds >= 0.0 && i.x >= 0.0f &&
           i.x <= 1.0f && i.y >= 0.0f && i.y <= 1.0f;
      if (ok && !r.inputs.empty() && i.seconds < r.inputs.back().seconds) fail("inputs out of order");
      if (ok) r.inputs.push_back(i);
    } else if (word == "end") {
      std::string cause;
      ok = (ls >> r.end.frame >> r.end.score >> r.end.coins >> cause) && Unescape(cause, r.end.cause);
      if (r.end.cause == "-") r.end.cause.clear();
      r.hasEnd = ok;
    } else {
      fail("unknown item \"" + word + "\"");
    }
    if (!ok || (ls >> extra)) fail("malformed \"" + word + "\" line: \"" + line + "\"");
  }
  if (!sawMagic) fail("empty: not a zembrick recording");
  return r;
}
