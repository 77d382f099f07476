#pragma once
// Drawn interface elements: the Graphic base, texts and images. These are
// data for the renderer; nothing here draws.
//
// Sections: Graphic | Text (with rich-text runs) | Image.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// Anything drawn on a canvas. Colour is animated by clips; the tint is set
// by a Selectable (pressed, disabled) and multiplies the colour when drawn.
class Graphic : public Component {
 public:
  static constexpr const char* kTypeName = "Graphic";
  template <class B>
  static void DeclareBase(B& t) {
    t.Field("color", &Graphic::color);
    t.Field("raycastTarget", &Graphic::raycastTarget);
  }
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  // Blocks and receives taps over its rectangle.
  bool raycastTarget = true;
  Color tint{1.0f, 1.0f, 1.0f, 1.0f};  // runtime, not data
  // Set beside the tint by a Selectable: 0 normal, 1 pressed, 2 disabled.
  int selectState = 0;  // runtime, not data

  // What the renderer uses: colour times tint.
  Color DrawColor() const { return color * tint; }
};

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
template <>
struct EnumNames<TextAnchor> {
  static const std::vector<std::string>* Get();
};

// Font set A is for titles, buttons and short labels; B for longer notes.
// Each language supplies both; `font` names a font directly and wins when set.
enum class FontSet { A, B };
template <>
struct EnumNames<FontSet> {
  static const std::vector<std::string>* Get();
};

// One stretch of text with one colour.
struct TextRun {
  std::string text;
  Color color{1.0f};
};

// Splits "<color=NAME>...</color>" markup into runs. NAME is a colour name
// (see ColorByName) or #rrggbb / #rrggbbaa; tags nest. A tag that is not
// well formed, or names an unknown colour, is kept as literal text, and a
// stray closing tag too; an unclosed tag colours to the end. Runs of the
// same colour are merged; empty runs are dropped.
void ParseRichText(std::string_view text, const Color& baseColor, std::vector<TextRun>& out);
// The markup colour names ("green", "lime", "orange", "red", ...); false
// when unknown.
bool ColorByName(std::string_view name, Color& out);

class Text : public Graphic {
  ZEM_COMPONENT(Text)
  static void Declare(TypeBuilder<Text>& t) {
    DeclareBase(t);
    t.Field("text", &Text::text);
    t.Field("font", &Text::font);
    t.Field("fontSet", &Text::fontSet);
    t.Field("fontSize", &Text::fontSize);
    t.Field("alignment", &Text::alignment);
    t.Field("wrap", &Text::wrap);
    t.Field("richText", &Text::richText);
    t.Field("lineSpacing", &Text::lineSpacing);
    t.Field("bestFit", &Text::bestFit);
    t.Field("minFontSize", &Text::minFontSize);
  }
  Text() { raycastTarget = false; }
  // The language whose fonts a Text with no font name is drawn in (the
  // game's current one, an index of the game's language table); -1: guessed
  // from the text's script.
  static inline int currentLanguage = -1;  // labels do not swallow taps meant for what lies under them

  std::string text;  // UTF-8
  std::string font;  // a font name; empty: the language's font of fontSet
  FontSet fontSet = FontSet::A;
  int fontSize = 24;  // canvas units
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;  // false: lines run past the rectangle
  bool richText = true;
  float lineSpacing = 1.0f;
  bool bestFit = false;  // shrink down to minFontSize to fit the rectangle
  int minFontSize = 10;

  // The text split into coloured runs (a single run when richText is off).
  // Cached until text, colour or richText change.
  const std::vector<TextRun>& Runs() const;
  // The text without markup.
  std::string PlainText() const;

 private:
  mutable std::vector<TextRun> runs_;
  mutable std::string runsFor_;
  mutable Color runsColor_{-1.0f};
  mutable bool runsRich_ = false;
  mutable bool runsValid_ = false;
};

// Sliced: a nine-slice picture; its corners keep their size (border
// picture pixels, drawn one canvas unit each) and its edges and middle stretch.
enum class ImageType { Simple, Filled, Sliced };
template <>
struct EnumNames<ImageType> {
  static const std::vector<std::string>* Get();
};
// Horizontal fills from the left (origin 0) or right (1); Vertical from the
// bottom (0) or top (1); Radial360 sweeps from the top (origin 0), right (1),
// bottom (2) or left (3), clockwise unless fillClockwise is false.
enum class FillMethod { Horizontal, Vertical, Radial360 };
template <>
struct EnumNames<FillMethod> {
  static const std::vector<std::string>* Get();
};

class Image : public Graphic {
  ZEM_COMPONENT(Image)
  static void Declare(TypeBuilder<Image>& t) {
    DeclareBase(t);
    t.Field("sprite", &Image::sprite);
    t.Field("type", &Image::type);
    t.Field("fillMethod", &Image::fillMethod);
    t.Field("fillAmount", &Image::fillAmount);
    t.Field("fillOrigin", &Image::fillOrigin);
    t.Field("fillClockwise", &Image::fillClockwise);
    t.Field("preserveAspect", &Image::preserveAspect);
    t.Field("border", &Image::border);
    t.Field("borderSize", &Image::borderSize);
    t.Field("pressedSprite", &Image::pressedSprite);
    t.Field("disabledSprite", &Image::disabledSprite);
  }
  std::string sprite;  // picture name; empty: a plain rectangle of the colour
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount = 1.0f;  // 0..1, used when type is Filled
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;
  float border = 0.0f;      // Sliced: corner size in picture pixels
  float borderSize = 0.0f;  // Sliced: drawn corner size in canvas units; 0: border
  // Pictures while its button is held or switched off; empty: the sprite.
  std::string pressedSprite;
  std::string disabledSprite;
  // The picture to draw for the current select state.
  const std::string& ShownSprite() const {
    if (selectState == 1 && !pressedSprite.empty()) return pressedSprite;
    if (selectState == 2 && !disabledSprite.empty()) return disabledSprite;
    return sprite;
  }

  // fillAmount cut to 0..1 (1 when not Filled).
  float VisibleFill() const;
  void SetFillAmount(float f);
  // The visible part of `rect` (screen pixels) as a polygon, for the
  // renderer. Returns false for a quad (4 corners, counter-clockwise) and
  // true for a fan: out[0] is the centre and the rest run along the edge in
  // the sweep's order. Empty when nothing shows.
  bool FillPolygon(const UiRect& rect, std::vector<Vec2>& out) const;
};

}  // namespace engine
