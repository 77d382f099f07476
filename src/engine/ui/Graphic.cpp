/*
 * Turns texts into coloured runs and images into polygons, as plain data for drawing. Text::Runs
 * hands markup to ParseRichText, which resolves each colour tag through ColorByName; PlainText
 * joins the same runs, so both share one cache. Image::FillPolygon takes its fraction from
 * VisibleFill and yields either a quad or a fan around the centre.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

// The names stand in the order of the enumerators, as in the three tables below.
const std::vector<std::string>* EnumNames<TextAnchor>::Get() {
  static const std::vector<std::string> n = {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                                             "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
  return &n;
}
const std::vector<std::string>* EnumNames<FontSet>::Get() {
  static const std::vector<std::string> n = {"A", "B"};
  return &n;
}
const std::vector<std::string>* EnumNames<ImageType>::Get() {
  static const std::vector<std::string> n = {"Simple", "Filled", "Sliced"};
  return &n;
}
const std::vector<std::string>* EnumNames<FillMethod>::Get() {
  static const std::vector<std::string> n = {"Horizontal", "Vertical", "Radial360"};
  return &n;
}

namespace {

struct NamedColor {
  const char* name;
  uint32_t rgb;
};
// The names markup in texts may use, with the usual web values.
constexpr std::array<NamedColor, 22> kNamedColors{{
    {"aqua", 0x00ffff},     {"black", 0x000000},   {"blue", 0x0000ff},   {"brown", 0xa52a2a},  {"cyan", 0x00ffff},
    {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff}, {"green", 0x008000},  {"grey", 0x808080},   {"lightblue", 0xadd8e6},
    {"lime", 0x00ff00},     {"magenta", 0xff00ff}, {"maroon", 0x800000}, {"navy", 0x000080},   {"olive", 0x808000},
    {"orange", 0xffa500},   {"purple", 0x800080},  {"red", 0xff0000},    {"silver", 0xc0c0c0}, {"teal", 0x008080},
    {"white", 0xffffff},    {"yellow", 0xffff00},
}};

// Gives -1 for a character that is no hex digit, which ColorByName tests for to reject the whole
// colour.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ColorByName(std::string_view name, Color& out) {
  // One matching pair of quotes is dropped. The size test keeps a lone quote from counting as both
  // ends, where size() - 2 would wrap around.
  if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front())
    name = name.substr(1, name.size() - 2);
  if (!name.empty() && name[0] == '#') {
    if (name.size() != 7 && name.size() != 9) return false;
    float c[4] = {1, 1, 1, 1};
    // Each step reads the two digits after position i: "#ff8000" gives 255, 128 and 0 at i = 0, 2
    // and 4. With six digits c[3] is not touched, so alpha stays 1.
    for (size_t i = 0; i + 1 < name.size(); i += 2) {
      const int hi = Hex(name[i + 1]), lo = Hex(name[i + 2]);
      if (hi < 0 || lo < 0) return false;
      c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
  }
  for (const NamedColor& n : kNamedColors)
    if (name == n.name) {
      out = {static_cast<float>((n.rgb >> 16) & 0xff) / 255.0f, static_cast<float>((n.rgb >> 8) & 0xff) / 255.0f,
             static_cast<float>(n.rgb & 0xff) / 255.0f, 1.0f};
      return true;
    }
  return false;
}

void ParseRichText(std::string_view text, const Color& base, std::vector<TextRun>& out) {
  out.clear();
  // Kept between calls: a text changed every frame splits without allocating.
  static thread_local std::vector<Color> stack;
  // The base colour lies at the bottom and is never popped, so stack.back() is valid throughout.
  stack.assign(1, base);
  std::string current;
  // Pending text takes the colour on top of the stack, so this must run before each push or pop.
  // In "a<color=red></color>b" the empty red stretch adds nothing and "b" joins the run of "a".
  auto flush = [&]() {
    if (current.empty()) return;
    if (!out.empty() && out.back().color == stack.back()) {
      out.back().text += current;
    } else {
      out.push_back({current, stack.back()});
    }
    current.clear();
  };
  constexpr std::string_view kOpen = "<color=";
  constexpr std::string_view kClose = "</color>";
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      if (text.substr(i, kOpen.size()) == kOpen) {
        const size_t end = text.find('>', i + kOpen.size());
        Color c;
        if (end != std::string_view::npos && ColorByName(text.substr(i + kOpen.size(), end - i - kOpen.size()), c)) {
          flush();
          c.w *= base.w;  // a fading text fades its coloured words too
          stack.push_back(c);
          i = end + 1;
          continue;
        }
      } else if (text.substr(i, kClose.size()) == kClose && stack.size() > 1) {
        flush();
        stack.pop_back();
        i += kClose.size();
        continue;
      }
    }
    // A '<' that opens no accepted tag also lands here and is copied alone; scanning resumes at
    // the next character.
    current += text[i++];
  }
  flush();
}

const std::vector<TextRun>& Text::Runs() const {
  // The inputs are public fields that can change without notice, so they are compared with the
  // copies from the last split. The returned reference shows new contents once a later call
  // rebuilds the runs.
  if (!runsValid_ || runsFor_ != text || runsColor_ != color || runsRich_ != richText) {
    if (richText) {
      ParseRichText(text, color, runs_);
    } else {
      runs_.clear();
      if (!text.empty()) runs_.push_back({text, color});
    }
    runsFor_ = text;
    runsColor_ = color;
    runsRich_ = richText;
    runsValid_ = true;
  }
  return runs_;
}

std::string Text::PlainText() const {
  std::string s;
  for (const TextRun& r : Runs()) s += r.text;
  return s;
}

float Image::VisibleFill() const { return type == ImageType::Filled ? std::clamp(fillAmount, 0.0f, 1.0f) : 1.0f; }

void Image::SetFillAmount(float f) { fillAmount = std::clamp(f, 0.0f, 1.0f); }

bool Image::FillPolygon(const UiRect& r, std::vector<Vec2>& out) const {
  out.clear();
  const float f = VisibleFill();
  // Here false comes with an empty polygon, so a caller must look at the point count before taking
  // false for a quad.
  if (f <= 0.0f || r.size.x <= 0.0f || r.size.y <= 0.0f) return false;
  Vec2 lo = r.min, hi = r.max();
  // A full radial fill leaves as a plain quad too; only a partial one needs the fan.
  if (type != ImageType::Filled || fillMethod != FillMethod::Radial360 || f >= 1.0f) {
    if (type == ImageType::Filled && fillMethod == FillMethod::Horizontal) {
      // With x from 0 to 100 and f = 0.25, origin 1 keeps 75 to 100 and any other origin keeps 0
      // to 25.
      if (fillOrigin == 1)
        lo.x = hi.x - r.size.x * f;
      else
        hi.x = lo.x + r.size.x * f;
    } else if (type == ImageType::Filled && fillMethod == FillMethod::Vertical) {
      if (fillOrigin == 1)
        lo.y = hi.y - r.size.y * f;
      else
        hi.y = lo.y + r.size.y * f;
    }
    out = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    return false;
  }
  // Radial: sweep from the origin side's middle, clockwise unless told not to.
  const Vec2 c = r.center();
  const Vec2 half = r.size * 0.5f;
  const float kPi = 3.14159265f;
  // Angles run counter-clockwise with y upwards, so each origin step turns the start a quarter
  // clockwise: 90, 0, -90, -180 degrees.
  const float start =
      kPi * 0.5f - static_cast<float>(std::clamp(fillOrigin, 0, 3)) * kPi * 0.5f;  // top, right, bottom, left
  const float dir = fillClockwise ? -1.0f : 1.0f;
  const float sweep = 2.0f * kPi * f;
  // Casts a ray from the centre and stops at the nearer of the side it meets in x and the one in
  // y. A direction almost parallel to an axis gets a huge distance for the side it cannot reach,
  // which avoids dividing by zero.
  auto edge = [&](float a) {
    const Vec2 d(std::cos(a), std::sin(a));
    const float k = std::min(std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e9f,
                             std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e9f);
    return c + d * k;
  };
  out.push_back(c);
  out.push_back(edge(start));
  // The corners passed on the way, then the end point.
  const float corners[4] = {std::atan2(half.y, half.x), std::atan2(half.y, -half.x), std::atan2(-half.y, -half.x),
                            std::atan2(-half.y, half.x)};
  std::vector<float> passed;
  for (float k : corners) {
    // The corner's angle past the start, in the sweep's direction, wrapped into 0 to a full turn.
    // For a square half filled clockwise from the top, the right corners lie at 45 and 135 degrees
    // and are kept; the left ones, at 225 and 315, exceed the sweep of 180.
    float rel = (k - start) * dir;
    while (rel <= 0.0f) rel += 2.0f * kPi;
    while (rel > 2.0f * kPi) rel -= 2.0f * kPi;
    if (rel < sweep) passed.push_back(rel);
  }
  // The corners were tested in a fixed order; sorting puts them in the sweep's order, without
  // which the fan would cross itself.
  std::sort(passed.begin(), passed.end());
  for (float rel : passed) out.push_back(edge(start + dir * rel));
  out.push_back(edge(start + dir * sweep));
  return true;
}

}  // namespace engine
