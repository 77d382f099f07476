// The text helpers every text backend shares: UTF-8 and UTF-32, and the
// rich-text colour tags.
#include <algorithm>
#include <cstdlib>

#include "engine/backends/TextShaper.h"

namespace engine {
namespace {

struct NamedColor {
  const char* name;
  Color c;
};
// Names match exactly, case included: "green" is the half-bright shade and "lime" the full one.
// Channels run from 0 to 1.
const NamedColor kColors[] = {
    {"green", {0.0f, 0.5f, 0.0f, 1.0f}},     {"lime", {0.0f, 1.0f, 0.0f, 1.0f}},
    {"orange", {1.0f, 0.65f, 0.0f, 1.0f}},   {"red", {1.0f, 0.0f, 0.0f, 1.0f}},
    {"yellow", {1.0f, 0.92f, 0.016f, 1.0f}}, {"white", {1.0f, 1.0f, 1.0f, 1.0f}},
    {"black", {0.0f, 0.0f, 0.0f, 1.0f}},     {"blue", {0.0f, 0.0f, 1.0f, 1.0f}},
    {"cyan", {0.0f, 1.0f, 1.0f, 1.0f}},      {"magenta", {1.0f, 0.0f, 1.0f, 1.0f}},
    {"grey", {0.5f, 0.5f, 0.5f, 1.0f}},      {"gray", {0.5f, 0.5f, 0.5f, 1.0f}},
};

// Tries the names first, then #RRGGBB or #RRGGBBAA. When it returns false, `out` is untouched.
bool ParseColor(const std::string& v, Color& out) {
  for (const NamedColor& n : kColors)
    if (v == n.name) {
      out = n.c;
      return true;
    }
  if (v.size() == 7 || v.size() == 9) {
    if (v[0] != '#') return false;
    unsigned long x = std::strtoul(v.c_str() + 1, nullptr, 16);
    // Six digits get an opaque alpha byte so that one unpacking serves both forms: FF8000 becomes
    // FF8000FF, which is red 255, green 128, blue 0, alpha 255.
    if (v.size() == 7) x = (x << 8) | 0xFF;
    out = {((x >> 24) & 255) / 255.0f, ((x >> 16) & 255) / 255.0f, ((x >> 8) & 255) / 255.0f, (x & 255) / 255.0f};
    return true;
  }
  return false;
}

}  // namespace

std::u32string TextShaper::Utf8ToUtf32(const std::string& s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + static_cast<size_t>(n) > s.size()) {  // a broken byte shows as the replacement mark
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The lead byte gives its low bits and each following byte adds six more: E2 82 AC goes 0x2,
    // 0x82, 0x20AC.
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
    out.push_back(c);
    i += static_cast<size_t>(n);
  }
  return out;
}

std::string TextShaper::Utf32ToUtf8(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) {
    // The size of the code point decides the number of bytes: 0x20AC is below 0x10000 and becomes
    // the three bytes E2 82 AC.
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u32string TextShaper::ParseRichText(const std::u32string& text, Color base, std::vector<Color>* colors) {
  static const std::u32string kOpen = U"<color=", kClose = U"</color>";
  std::u32string out;
  // The base colour stays at the bottom, so back() is valid at any depth of nesting.
  std::vector<Color> stack{base};
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, kOpen.size(), kOpen) == 0) {
      const size_t end = text.find(U'>', i);
      Color c;
      if (end != std::u32string::npos) {
        std::string value = Utf32ToUtf8(text.substr(i + kOpen.size(), end - i - kOpen.size()));
        // Quotes are optional: "red" and red name the same colour.
        value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
        if (ParseColor(value, c)) {
          // Fading the base fades tagged text too. A nested tag multiplies by the base alpha, not
          // by that of the tag around it.
          c.w *= base.w;
          stack.push_back(c);
          i = end + 1;
          continue;
        }
      }
    } else if (text.compare(i, kClose.size(), kClose) == 0 && stack.size() > 1) {
      // Reached only while a tag is open; a stray closing tag is kept as text.
      stack.pop_back();
      i += kClose.size();
      continue;
    }
    // An opening tag with no end or with an unknown colour also lands here, so it shows as
    // written, one character at a time.
    out.push_back(text[i]);
    if (colors) colors->push_back(stack.back());
    ++i;
  }
  return out;
}

}  // namespace engine
