#pragma once
// Text to pixels with SDL_ttf (FreeType + HarfBuzz) and FriBidi: picks the
// font per language and per character (the Noto fonts have no fallback of
// their own), splits a line into runs of one direction, font and colour,
// shapes Arabic right to left, lays the runs out in visual order on one
// baseline, and wraps at a width. No GL: the interface renderer uploads the
// bitmaps and caches them.
//
// Sections: styles | layout results | TextShaper.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Math.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

// Font set A: titles, buttons, short labels. B: longer notes.
enum class FaceSet : uint8_t { A = 0, B = 1 };

// The eleven languages, in the game's table order.
enum Language : int { kEN, kRU, kFR, kDE, kES, kPT, kSA, kJP, kKR, kCN, kVN, kLanguageCount };

struct TextStyle {
  int language = kEN;
  FaceSet fontSet = FaceSet::A;
  int pixelSize = 24;
  Color color{1.0f};
  bool richText = true;      // reads <color=...>...</color>
  int wrapWidth = 0;         // pixels; 0: no wrapping (lines break at "\n" only)
  int align = 0;             // 0 left, 1 centre, 2 right, within the widest line
  float lineSpacing = 1.0f;  // times the font's line height
};

// One run of a laid-out text, in visual order within its line.
struct ShapedRun {
  std::u32string text;  // logical order
  bool rightToLeft = false;
  int font = 0;  // index into the language's font chain
  Color color{1.0f};
  int line = 0;
  int x = 0;  // left edge in pixels
  int width = 0;
};

struct TextLayout {
  std::vector<ShapedRun> runs;
  int width = 0, height = 0, lineHeight = 0, lines = 0;
  // A line had to be cut inside a word (no space or ideograph within the width).
  bool brokeWord = false;
};

// Straight-alpha RGBA, rows top to bottom.
struct TextBitmap {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  TextLayout layout;
};

class TextShaper {
 public:
  TextShaper();
  ~TextShaper();
  TextShaper(const TextShaper&) = delete;
  TextShaper& operator=(const TextShaper&) = delete;

  // Starts SDL_ttf and checks the primary fonts exist. False with a message.
  bool Init(std::string* error);
  TextLayout Layout(const std::string& utf8, const TextStyle& style);
  TextBitmap Render(const std::string& utf8, const TextStyle& style);
  // Characters of the text (tags removed, spaces and controls skipped) that
  // no font of the language's chain can draw.
  int MissingGlyphs(const std::string& utf8, int language, FaceSet set);
  // The font files of a language's chain, primary first.
  static std::vector<std::string> FontFiles(int language, FaceSet set);

  static std::u32string Utf8ToUtf32(const std::string& s);
  static std::string Utf32ToUtf8(const std::u32string& s);
  // Strips rich-text tags; `colors` gets one colour per remaining character.
  static std::u32string ParseRichText(const std::u32string& text, Color base, std::vector<Color>* colors);

 private:
  struct Face {
    std::string file;
    long index;
  };
  static std::vector<Face> Chain(int language, FaceSet set);
  TTF_Font* FontAt(const Face& face, int pixelSize);
  std::vector<TTF_Font*> Fonts(int language, FaceSet set, int pixelSize);
  std::map<std::string, TTF_Font*> fonts_;
  bool ready_ = false;
};

}  // namespace engine
