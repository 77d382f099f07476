/*
 * Turns UTF-8 text into positioned runs and then into an RGBA bitmap. Layout strips the colour
 * tags, finds the bidi levels, picks a font for each character, breaks lines, and orders and
 * measures the runs; Render calls Layout and paints its runs. Both ask Fonts for the same list, so
 * the font index stored in a run means the same font in each. Fonts are opened on first use and
 * stay in fonts_ until the destructor. Init has to come first: until SDL_ttf has started, Layout
 * returns an empty result.
 */
#include "engine/backends/TextShaper.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fribidi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace engine {
namespace {

// Where Debian puts the fonts; ZEMBRICK_FONT_DIR overrides the folders for
// machines that keep them elsewhere (every file is then looked up in it).
std::string FontPath(const char* debianPath) {
  // An empty variable counts as unset. Only the file name of the default path is kept, so with /f
  // the regular Noto face is looked up as /f/NotoSans-Regular.ttf.
  if (const char* dir = std::getenv("ZEMBRICK_FONT_DIR"); dir && *dir)
    return std::string(dir) + "/" + std::filesystem::path(debianPath).filename().string();
  return debianPath;
}

const char* kNoto = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
const char* kNotoBold = "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf";
const char* kNaskh = "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf";
const char* kNaskhBold = "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Bold.ttf";
const char* kCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const char* kCjkBold = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

bool IsArabic(char32_t c) {
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0xFB50 && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFF);
}
bool IsHangul(char32_t c) {
  return (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F);
}
bool IsKana(char32_t c) { return c >= 0x3040 && c <= 0x30FF; }
// Also takes in the ideographic punctuation from 0x3000 and the full-width forms from 0xFF00, so
// lines may break beside those as well.
bool IsHan(char32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x3000 && c <= 0x303F) ||
         (c >= 0xFF00 && c <= 0xFFEF);
}
bool IsCyrillic(char32_t c) { return c >= 0x0400 && c <= 0x04FF; }
// Lines may break between two ideographs or kana, which have no spaces.
bool BreaksAnywhere(char32_t c) { return IsHan(c) || IsKana(c); }

// The script tag handed to the shaper for a whole run. The first character with a known script
// decides; digits, spaces and punctuation are passed over, so "12" followed by Cyrillic gives
// "Cyrl". A run with none of them counts as Latin.
const char* ScriptOf(const std::u32string& run) {
  for (char32_t c : run) {
    if (IsArabic(c)) return "Arab";
    if (IsHangul(c)) return "Hang";
    if (IsKana(c)) return "Hira";
    if (IsHan(c)) return "Hani";
    if (IsCyrillic(c)) return "Cyrl";
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0x24F) || (c >= 0x1E00 && c <= 0x1EFF))
      return "Latn";
  }
  return "Latn";
}

// One character to draw with the font and colour chosen for it.
struct Cell {
  char32_t c;
  // Index into the list from Fonts, where 0 is the primary font.
  int font;
  Color color;
  // Bidi embedding level: odd reads right to left, even left to right.
  int level;
  // Width in pixels of the character on its own, before shaping; it serves line breaking only and
  // is 0 for a newline.
  int advance;
};

}  // namespace

TextShaper::TextShaper() = default;

TextShaper::~TextShaper() {
  // The fonts have to be closed while SDL_ttf is still running, so this comes before TTF_Quit.
  for (auto& [_, f] : fonts_) TTF_CloseFont(f);
  if (ready_) TTF_Quit();
}

bool TextShaper::Init(std::string* error) {
  if (!ready_) {
    if (TTF_Init() != 0) {
      if (error) *error = std::string("SDL_ttf: ") + TTF_GetError();
      return false;
    }
    // Set before the font check, so that after a missing file the destructor still shuts SDL_ttf
    // down and a second Init does not start it again.
    ready_ = true;
  }
  // Checks the whole chain of each language, but for set A only. A set B file that cannot be
  // opened shows up later as a null font.
  for (int lang = 0; lang < kLanguageCount; ++lang)
    for (const std::string& f : FontFiles(lang, FaceSet::A))
      if (!std::filesystem::exists(f)) {
        if (error) *error = "font missing: " + f;
        return false;
      }
  return true;
}

// The order is the priority: Layout takes the first font that has a character, and the first entry
// also sets the line skip and draws the missing-glyph box.
std::vector<TextShaper::Face> TextShaper::Chain(int language, FaceSet set) {
  const bool a = set == FaceSet::A;
  const Face noto{FontPath(a ? kNotoBold : kNoto), 0};
  const Face dejavu{FontPath(a ? kDejaVuBold : kDejaVu), 0};
  switch (language) {
    case kSA:  // Naskh has no "?" or "%": DejaVu Sans draws those
      return {{FontPath(a ? kNaskhBold : kNaskh), 0}, dejavu, noto};
    case kJP:
    case kKR:
    case kCN: {
      // One collection file holds the three CJK faces; the index picks the regional one, 0 for
      // Japanese, 1 for Korean and 2 for Chinese.
      const long face = language == kJP ? 0 : language == kKR ? 1 : 2;
      return {{FontPath(a ? kCjkBold : kCjk), face}, noto, dejavu};
    }
    default:
      return {noto, dejavu};
  }
}

std::vector<std::string> TextShaper::FontFiles(int language, FaceSet set) {
  std::vector<std::string> out;
  for (const Face& f : Chain(language, set)) out.push_back(f.file);
  return out;
}

TTF_Font* TextShaper::FontAt(const Face& face, int pixelSize) {
  // Each size of a face is a separate open font, so the size is part of the key, as in
  // "NotoSans-Bold.ttf#0@24" after the folder.
  const std::string key = face.file + "#" + std::to_string(face.index) + "@" + std::to_string(pixelSize);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFontIndex(face.file.c_str(), pixelSize, face.index);
  fonts_[key] = f;  // a missing file stays null and is skipped in the chain
  return f;
}

std::vector<TTF_Font*> TextShaper::Fonts(int language, FaceSet set, int pixelSize) {
  std::vector<TTF_Font*> out;
  // An unknown language is clamped into the table, so -1 uses the first chain. Fonts that failed
  // to open keep their place as null, which keeps the indices in step with the chain.
  for (const Face& f : Chain(std::clamp(language, 0, kLanguageCount - 1), set)) out.push_back(FontAt(f, pixelSize));
  return out;
}

int TextShaper::MissingGlyphs(const std::string& utf8, int language, FaceSet set) {
  const std::u32string text = ParseRichText(Utf8ToUtf32(utf8), Color(1.0f), nullptr);
  // The size has no bearing on the result, since only glyph coverage is asked for.
  const std::vector<TTF_Font*> fonts = Fonts(language, set, 24);
  int missing = 0;
  for (char32_t c : text) {
    if (c <= 0x20 || c == 0x7F) continue;
    bool found = false;
    for (TTF_Font* f : fonts)
      if (f && TTF_GlyphIsProvided32(f, c)) {
        found = true;
        break;
      }
    // Repeats count again: the same missing character used twice adds 2.
    missing += found ? 0 : 1;
  }
  return missing;
}

TextLayout TextShaper::Layout(const std::string& utf8, const TextStyle& style) {
  TextLayout layout;
  if (!ready_) return layout;
  const std::vector<TTF_Font*> fonts = Fonts(style.language, style.fontSet, std::max(4, style.pixelSize));
  // The primary font is needed below for the line skip and as the last resort for characters no
  // font has, so without it the layout stays empty.
  if (fonts.empty() || !fonts[0]) return layout;
  std::vector<Color> colors;
  const std::u32string raw = Utf8ToUtf32(utf8);
  std::u32string text = style.richText ? ParseRichText(raw, style.color, &colors) : raw;
  // ParseRichText fills one colour per kept character; plain text needs the same, because the
  // cells read colors[i].
  if (!style.richText) colors.assign(text.size(), style.color);

  // Bidi levels over the whole text; Arabic labels read right to left even
  // when they start with a number or Latin word.
  const auto n = static_cast<FriBidiStrIndex>(text.size());
  std::vector<FriBidiChar> chars(text.begin(), text.end());
  std::vector<FriBidiCharType> types(text.size());
  std::vector<FriBidiBracketType> brackets(text.size());
  std::vector<FriBidiLevel> levels(text.size());
  if (n > 0) {
    fribidi_get_bidi_types(chars.data(), n, types.data());
    fribidi_get_bracket_types(chars.data(), n, types.data(), brackets.data());
    FriBidiParType base = style.language == kSA ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    // 0 means failure (out of memory): draw everything at the base level.
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()) == 0)
      std::fill(levels.begin(), levels.end(), static_cast<FriBidiLevel>(style.language == kSA ? 1 : 0));
  }

  // Choose a font per character: the first of the chain that has it; a
  // space or mark keeps the font of the character before it.
  std::vector<Cell> cells;
  cells.reserve(text.size());
  int prevFont = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    int font = -1;
    // Keeping an accent or Arabic vowel mark in the font of its letter keeps both in one run, so
    // they are shaped together. A space that stays put avoids needless run breaks.
    const bool neutral = c == U' ' || c == U'\n' || (c >= 0x300 && c <= 0x36F) || (c >= 0x64B && c <= 0x65F);
    if (neutral && fonts[static_cast<size_t>(prevFont)] &&
        (c == U'\n' || TTF_GlyphIsProvided32(fonts[static_cast<size_t>(prevFont)], c)))
      font = prevFont;
    for (size_t f = 0; font < 0 && f < fonts.size(); ++f)
      if (fonts[f] && TTF_GlyphIsProvided32(fonts[f], c)) font = static_cast<int>(f);
    if (font < 0) font = 0;  // drawn as the primary font's missing-glyph box
    int adv = 0;
    // A newline is never drawn, so its advance stays 0. For the rest this is the unshaped width;
    // the final run widths come from TTF_SizeUTF8 further down.
    if (c != U'\n') TTF_GlyphMetrics32(fonts[static_cast<size_t>(font)], c, nullptr, nullptr, nullptr, nullptr, &adv);
    cells.push_back({c, font, colors[i], static_cast<int>(levels[i]), adv});
    prevFont = font;
  }

  // Break into lines: at "\n", and when wrapping, at the last space (or
  // between ideographs) that keeps the line within the width.
  std::vector<std::pair<size_t, size_t>> lines;  // [begin, end) in cells
  size_t begin = 0;
  // The test is <= so that empty text still gives one empty line, and "a\n" gives two: [0,1) and
  // [2,2).
  while (begin <= cells.size()) {
    size_t end = begin;
    int width = 0;
    size_t lastBreak = std::string::npos;
    while (end < cells.size() && cells[end].c != U'\n') {
      // The end > begin part lets a character wider than the limit stand alone on its line;
      // without it the loop would never move on. With advances of 10 and a limit of 40, "ab cd"
      // overflows at "d", goes back to the break at 3 and gives "ab" and "cd".
      if (style.wrapWidth > 0 && width + cells[end].advance > style.wrapWidth && end > begin) {
        if (lastBreak != std::string::npos)
          end = lastBreak;
        else
          layout.brokeWord = true;
        break;
      }
      width += cells[end].advance;
      if (cells[end].c == U' ')
        lastBreak = end + 1;
      else if (end + 1 < cells.size() && (BreaksAnywhere(cells[end].c) || BreaksAnywhere(cells[end + 1].c)))
        lastBreak = end + 1;
      ++end;
    }
    size_t trimmed = end;
    while (trimmed > begin && cells[trimmed - 1].c == U' ') --trimmed;  // trailing spaces take no room
    lines.push_back({begin, trimmed});
    if (end >= cells.size()) break;
    // A newline is consumed; after a wrap the next line starts at the break itself.
    begin = cells[end].c == U'\n' ? end + 1 : end;
    while (begin < cells.size() && cells[begin].c == U' ' && style.wrapWidth > 0 && cells[end].c != U'\n') ++begin;
  }

  // Taken over the whole chain, not just the fonts in use, so the line height does not change with
  // the characters of a text.
  int ascent = 0, descent = 0;
  for (TTF_Font* f : fonts)
    if (f) {
      ascent = std::max(ascent, TTF_FontAscent(f));
      // SDL_ttf reports the descent as a negative number below the baseline.
      descent = std::max(descent, -TTF_FontDescent(f));
    }
  // With a line skip of 33, ascent plus descent of 36 and a spacing of 0.8, 36 * 0.8 = 28.8 rounds
  // to 29.
  layout.lineHeight = std::max(1, static_cast<int>(std::lround(std::max(TTF_FontLineSkip(fonts[0]), ascent + descent) *
                                                               std::max(0.1f, style.lineSpacing))));
  layout.lines = static_cast<int>(lines.size());

  std::vector<int> lineWidths;
  for (size_t li = 0; li < lines.size(); ++li) {
    auto [b, e] = lines[li];
    // Logical runs of one level, font and colour.
    std::vector<ShapedRun> runs;
    std::vector<int> runLevels;
    for (size_t i = b; i < e; ++i) {
      const Cell& c = cells[i];
      if (runs.empty() || runLevels.back() != c.level || runs.back().font != c.font || runs.back().color != c.color) {
        ShapedRun r;
        r.rightToLeft = (c.level & 1) != 0;
        r.font = c.font;
        r.color = c.color;
        r.line = static_cast<int>(li);
        runs.push_back(r);
        runLevels.push_back(c.level);
      }
      runs.back().text.push_back(c.c);
    }
    // Visual order (rule L2): from the highest level down to the lowest odd
    // one, reverse every stretch of runs at that level or above.
    int maxLevel = 0, minOdd = 1 << 30;
    // With no odd level minOdd keeps its huge start value, the loop below does not run, and the
    // logical order is already the visual one.
    for (int l : runLevels) {
      maxLevel = std::max(maxLevel, l);
      if (l & 1) minOdd = std::min(minOdd, l);
    }
    std::vector<size_t> order(runs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    for (int lvl = maxLevel; lvl >= minOdd && lvl > 0; --lvl)
      for (size_t i = 0; i < order.size();) {
        // For runs of levels 1, 2, 1 (Arabic, a number, Arabic), level 2 reverses the middle run
        // alone and level 1 reverses all three, giving the order 2, 1, 0.
        if (runLevels[order[i]] < lvl) {
          ++i;
          continue;
        }
        size_t j = i;
        while (j < order.size() && runLevels[order[j]] >= lvl) ++j;
        std::reverse(order.begin() + static_cast<long>(i), order.begin() + static_cast<long>(j));
        i = j;
      }
    int x = 0;
    for (size_t k : order) {
      ShapedRun r = runs[k];
      TTF_Font* f = fonts[static_cast<size_t>(r.font)];
      // Direction and script are settings of the cached font, which other runs share, so they are
      // set before each measurement. Render sets the same values again, so that what is drawn
      // matches the width measured here.
      TTF_SetFontDirection(f, r.rightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
      TTF_SetFontScriptName(f, ScriptOf(r.text));
      int w = 0, h = 0;
      TTF_SizeUTF8(f, Utf32ToUtf8(r.text).c_str(), &w, &h);
      r.x = x;
      r.width = w;
      x += w;
      layout.runs.push_back(std::move(r));
    }
    lineWidths.push_back(x);
  }
  layout.width = 0;
  for (int w : lineWidths) layout.width = std::max(layout.width, w);
  // Alignment waits until the widest line is known: with a block of 200 and a line of 120, 80 are
  // free, so centring moves its runs by 40 and right alignment by 80.
  for (ShapedRun& r : layout.runs) {
    const int free = layout.width - lineWidths[static_cast<size_t>(r.line)];
    r.x += style.align == 1 ? free / 2 : style.align == 2 ? free : 0;
  }
  // The last line needs its full glyph height even when lines are packed tighter.
  layout.height = layout.lineHeight * (std::max(1, layout.lines) - 1) + std::max(layout.lineHeight, ascent + descent);
  return layout;
}

TextBitmap TextShaper::Render(const std::string& utf8, const TextStyle& style) {
  TextBitmap bmp;
  bmp.layout = Layout(utf8, style);
  const TextLayout& L = bmp.layout;
  // Covers failed layouts as well as text without width; the caller gets a bitmap of size 0 with
  // no pixels.
  if (L.width <= 0 || L.height <= 0) return bmp;
  bmp.width = L.width;
  bmp.height = L.height;
  bmp.rgba.assign(static_cast<size_t>(bmp.width) * bmp.height * 4, 0);
  const std::vector<TTF_Font*> fonts = Fonts(style.language, style.fontSet, std::max(4, style.pixelSize));
  // Has to be worked out as in Layout, whose line height and block height assume this same ascent.
  int ascent = 0;
  for (TTF_Font* f : fonts)
    if (f) ascent = std::max(ascent, TTF_FontAscent(f));
  for (const ShapedRun& r : L.runs) {
    TTF_Font* f = fonts[static_cast<size_t>(r.font)];
    TTF_SetFontDirection(f, r.rightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(f, ScriptOf(r.text));
    // The glyphs are drawn white because only their alpha is used; the colour comes from the run.
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, Utf32ToUtf8(r.text).c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) continue;  // a run of spaces only: nothing to draw
    // This format puts the bytes in R, G, B, A order on any machine, so the alpha is at offset 3
    // of each pixel.
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!conv) continue;
    // Runs of different fonts share the baseline of the tallest ascent.
    const int top = r.line * L.lineHeight + (ascent - TTF_FontAscent(f));
    const auto* src = static_cast<const uint8_t*>(conv->pixels);
    const uint8_t cr = static_cast<uint8_t>(std::clamp(r.color.x, 0.0f, 1.0f) * 255.0f + 0.5f);
    const uint8_t cg = static_cast<uint8_t>(std::clamp(r.color.y, 0.0f, 1.0f) * 255.0f + 0.5f);
    const uint8_t cb = static_cast<uint8_t>(std::clamp(r.color.z, 0.0f, 1.0f) * 255.0f + 0.5f);
    for (int y = 0; y < conv->h; ++y) {
      const int dy = top + y;
      // Shaped glyphs may reach beyond the measured box; pixels outside the bitmap are dropped.
      if (dy < 0 || dy >= bmp.height) continue;
      for (int x = 0; x < conv->w; ++x) {
        const int dx = r.x + x;
        if (dx < 0 || dx >= bmp.width) continue;
        // Rows are stepped by pitch, which may be larger than four times the width.
        const uint8_t a = src[y * conv->pitch + x * 4 + 3];
        if (!a) continue;
        uint8_t* d = &bmp.rgba[(static_cast<size_t>(dy) * bmp.width + dx) * 4];
        const auto alpha = static_cast<uint8_t>(a * std::clamp(r.color.w, 0.0f, 1.0f) + 0.5f);
        // Where runs overlap, the stronger pixel wins instead of being blended: an alpha of 80
        // over 200 leaves the 200 and its colour. On a tie the later run wins.
        if (alpha >= d[3]) {
          d[0] = cr;
          d[1] = cg;
          d[2] = cb;
          d[3] = alpha;
        }
      }
    }
    SDL_FreeSurface(conv);
  }
  return bmp;
}

}  // namespace engine
