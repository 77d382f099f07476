// Text to pixels in the browser: the page's own canvas text, which shapes
// every script the browser has fonts for (Arabic joined and right to left,
// CJK, Vietnamese marks) and falls back between fonts by itself. Lines are
// broken here the way the desktop shaper breaks them (at spaces, between
// ideographs, inside a word only when nothing else fits), with the width of
// each candidate line measured by the canvas.
//
// The colours of rich text are split off in C++, so the page only sees runs
// of one colour.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/backends/TextShaper.h"

namespace engine {
namespace {

// clang-format off
// Lays out (and, when `draw`, paints) the text described by the JSON
// {font, rtl, wrap, align, spacing, runs: [[text, css colour]...]}.
// Returns a new buffer: 6 int32 (width, height, lines, lineHeight,
// brokeWord, runs drawn) then width × height RGBA bytes when drawn.
EM_JS(int*, zem_text_render, (const char* request, int draw), {
  var q = JSON.parse(UTF8ToString(request));
  var T = Module.zemText || (Module.zemText = {});
  if (!T.canvas) {
    T.canvas = typeof OffscreenCanvas !== "undefined" ? new OffscreenCanvas(8, 8) : document.createElement("canvas");
    T.ctx = T.canvas.getContext("2d", {willReadFrequently: true});
  }
  var ctx = T.ctx;
  ctx.font = q.font;
  ctx.direction = q.rtl ? "rtl" : "ltr";
  // Characters with the run each belongs to.
  var chars = [], owner = [];
  for (var r = 0; r < q.runs.length; ++r) {
    var cs = Array.from(q.runs[r][0]);
    for (var i = 0; i < cs.length; ++i) { chars.push(cs[i]); owner.push(r); }
  }
  var wide = function(c) {
    var u = c.codePointAt(0);
    return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x3000 && u <= 0x30FF) ||
           (u >= 0xFF00 && u <= 0xFFEF);
  };
  var width = function(a, b) { return a >= b ? 0 : ctx.measureText(chars.slice(a, b).join("")).width; };
  var lines = [], broke = false, begin = 0;
  while (begin <= chars.length) {
    var end = begin, lastBreak = -1;
    while (end < chars.length && chars[end] !== "\n") {
      if (q.wrap > 0 && end > begin && width(begin, end + 1) > q.wrap) {
        if (lastBreak >= 0) end = lastBreak; else broke = true;
        break;
      }
      if (chars[end] === " ") lastBreak = end + 1;
      else if (end + 1 < chars.length && (wide(chars[end]) || wide(chars[end + 1]))) lastBreak = end + 1;
      ++end;
    }
    var trimmed = end;
    while (trimmed > begin && chars[trimmed - 1] === " ") --trimmed;
    lines.push([begin, trimmed]);
    if (end >= chars.length) break;
    var hardBreak = chars[end] === "\n";
    begin = hardBreak ? end + 1 : end;
    while (!hardBreak && q.wrap > 0 && begin < chars.length && chars[begin] === " ") ++begin;
  }
  var m = ctx.measureText("Hg\u00c5\u0628");
  var ascent = Math.ceil(m.fontBoundingBoxAscent || m.actualBoundingBoxAscent || q.size * 0.9);
  var descent = Math.ceil(m.fontBoundingBoxDescent || m.actualBoundingBoxDescent || q.size * 0.3);
  var lineHeight = Math.max(1, Math.round((ascent + descent) * Math.max(0.1, q.spacing)));
  var widths = lines.map(function(l) { return Math.ceil(width(l[0], l[1])); });
  var w = Math.max.apply(null, [0].concat(widths));
  var h = lineHeight * (Math.max(1, lines.length) - 1) + Math.max(lineHeight, ascent + descent);
  if (w <= 0) h = 0;
  var bytes = draw && w > 0 ? w * h * 4 : 0;
  var out = _malloc(24 + bytes);
  HEAP32[(out >> 2) + 0] = w;
  HEAP32[(out >> 2) + 1] = h;
  HEAP32[(out >> 2) + 2] = lines.length;
  HEAP32[(out >> 2) + 3] = lineHeight;
  HEAP32[(out >> 2) + 4] = broke ? 1 : 0;
  HEAP32[(out >> 2) + 5] = 0;
  if (!bytes) return out;
  if (T.canvas.width < w || T.canvas.height < h) {
    T.canvas.width = Math.max(T.canvas.width, w);
    T.canvas.height = Math.max(T.canvas.height, h);
  }
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, w, h);
  ctx.font = q.font;
  ctx.direction = q.rtl ? "rtl" : "ltr";
  ctx.textBaseline = "alphabetic";
  ctx.textAlign = "left";
  for (var li = 0; li < lines.length; ++li) {
    var l = lines[li], free = w - widths[li];
    var left = q.align === 1 ? Math.floor(free / 2) : q.align === 2 ? free : 0;
    var baseline = li * lineHeight + ascent;
    // Pieces of one colour, in reading order; right to left they go from the right edge.
    var at = l[0], x = q.rtl ? left + widths[li] : left;
    while (at < l[1]) {
      var stop = at;
      while (stop < l[1] && owner[stop] === owner[at]) ++stop;
      var piece = chars.slice(at, stop).join(""), pw = ctx.measureText(piece).width;
      ctx.fillStyle = q.runs[owner[at]][1];
      if (q.rtl) { ctx.textAlign = "right"; ctx.fillText(piece, x, baseline); x -= pw; }
      else { ctx.textAlign = "left"; ctx.fillText(piece, x, baseline); x += pw; }
      HEAP32[(out >> 2) + 5] += 1;
      at = stop;
    }
  }
  HEAPU8.set(ctx.getImageData(0, 0, w, h).data, out + 24);
  return out;
});
// clang-format on

std::string Css(const Color& c) {
  auto byte = [](float v) { return std::to_string(static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f)); };
  char alpha[16];
  std::snprintf(alpha, sizeof alpha, "%.3f", std::clamp(c.w, 0.0f, 1.0f));
  return "rgba(" + byte(c.x) + "," + byte(c.y) + "," + byte(c.z) + "," + alpha + ")";
}

// Font families per language: the Noto faces the desktop uses first (a
// machine that has them draws the same), then what phones carry.
const char* Families(int language) {
  switch (language) {
    case kSA:
      return "\"Noto Naskh Arabic\", \"Noto Sans Arabic\", \"DejaVu Sans\", \"Geeza Pro\", Tahoma, sans-serif";
    case kJP:
      return "\"Noto Sans CJK JP\", \"Noto Sans JP\", \"Hiragino Sans\", \"Yu Gothic\", sans-serif";
    case kKR:
      return "\"Noto Sans CJK KR\", \"Noto Sans KR\", \"Apple SD Gothic Neo\", \"Malgun Gothic\", sans-serif";
    case kCN:
      return "\"Noto Sans CJK SC\", \"Noto Sans SC\", \"PingFang SC\", \"Microsoft YaHei\", sans-serif";
    default:
      return "\"Noto Sans\", \"DejaVu Sans\", Roboto, \"Helvetica Neue\", Arial, sans-serif";
  }
}

TextBitmap Run(const std::string& utf8, const TextStyle& style, bool draw) {
  TextBitmap bmp;
  std::vector<Color> colors;
  const std::u32string raw = TextShaper::Utf8ToUtf32(utf8);
  const std::u32string text = style.richText ? TextShaper::ParseRichText(raw, style.color, &colors) : raw;
  if (!style.richText) colors.assign(text.size(), style.color);
  nlohmann::json runs = nlohmann::json::array();
  for (size_t i = 0; i < text.size();) {
    size_t j = i;
    while (j < text.size() && colors[j] == colors[i]) ++j;
    runs.push_back({TextShaper::Utf32ToUtf8(text.substr(i, j - i)), Css(colors[i])});
    i = j;
  }
  const int size = std::max(4, style.pixelSize);
  const std::string weight = style.fontSet == FaceSet::A ? "bold " : "";
  const nlohmann::json request = {{"font", weight + std::to_string(size) + "px " + Families(style.language)},
                                  {"size", size},
                                  {"rtl", style.language == kSA},
                                  {"wrap", style.wrapWidth},
                                  {"align", style.align},
                                  {"spacing", style.lineSpacing},
                                  {"runs", runs}};
  // A text that is not valid UTF-8 became replacement marks above, so dump cannot throw.
  int* out = zem_text_render(request.dump().c_str(), draw ? 1 : 0);
  TextLayout& L = bmp.layout;
  L.width = out[0];
  L.height = out[1];
  L.lines = out[2];
  L.lineHeight = out[3];
  L.brokeWord = out[4] != 0;
  if (draw && L.width > 0 && L.height > 0) {
    bmp.width = L.width;
    bmp.height = L.height;
    const auto* pixels = reinterpret_cast<const uint8_t*>(out + 6);
    bmp.rgba.assign(pixels, pixels + static_cast<size_t>(bmp.width) * bmp.height * 4);
  }
  std::free(out);
  return bmp;
}

}  // namespace

TextShaper::TextShaper() = default;
TextShaper::~TextShaper() = default;

bool TextShaper::Init(std::string*) {
  ready_ = true;
  return true;
}

TextLayout TextShaper::Layout(const std::string& utf8, const TextStyle& style) {
  return Run(utf8, style, false).layout;
}

TextBitmap TextShaper::Render(const std::string& utf8, const TextStyle& style) { return Run(utf8, style, true); }

// The browser falls back between its fonts by itself: nothing is known missing.
int TextShaper::MissingGlyphs(const std::string&, int, FaceSet) { return 0; }

std::vector<std::string> TextShaper::FontFiles(int, FaceSet) { return {}; }

}  // namespace engine
