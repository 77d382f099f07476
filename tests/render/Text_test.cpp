// Text shaping: fonts per language, bidi runs, rich text. Needs the fonts
// and SDL_ttf only, no GL.
#include <gtest/gtest.h>

#include "engine/backends/TextShaper.h"
#include "engine/backends/UiRenderer.h"

using engine::TextShaper;

// Runs the text shaper and font-name parsing without a GL context, on real fonts and real
// sentences in several scripts. The fixture tests share one TextShaper, which lays a string out
// into runs with position, direction and font; they find a run by its text and compare it with the
// others. The remaining fixture tests count missing glyphs and inked pixels, and check wrapping.
// The plain tests at the end call static parsing functions, so they need neither the fixture nor
// its fonts.
class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    // GTEST_SKIP in SetUp also skips the test body, so a machine without the fonts reports skipped
    // tests, not failed ones. Init runs before each test on the same shaper, so it has to bear
    // being called again.
    if (!Shaper().Init(&why)) GTEST_SKIP() << "fonts or SDL_ttf missing: " << why;
  }
  static TextShaper& Shaper() {
    // A function-local static is built at the first call and then shared by the whole test
    // program.
    static TextShaper s;
    return s;
  }
  // The run whose text is exactly `piece`, or null.
  static const engine::ShapedRun* RunOf(const engine::TextLayout& l, const std::u32string& piece) {
    for (const auto& r : l.runs) {
      // Trims a copy, because a run may keep the space that parts it from its neighbour. The run
      // itself stays as shaped.
      std::u32string t = r.text;
      while (!t.empty() && t.back() == U' ') t.pop_back();
      while (!t.empty() && t.front() == U' ') t.erase(t.begin());
      // Points into l.runs, so the layout must outlive the result.
      if (t == piece) return &r;
    }
    return nullptr;
  }
};

TEST_F(TextTest, ArabicLabelKeepsNumbersAndLatinLeftToRightBetweenItsWords) {
  struct Case {
    std::string text;
    std::u32string first, ltr, last;  // logical order: first word, embedded piece, last word
  } cases[] = {
      {"الفوز 12 مرات", U"الفوز", U"12", U"مرات"},
      {"الفوز 2048 مرات", U"الفوز", U"2048", U"مرات"},
      {"اضغط PLAY الآن", U"اضغط", U"PLAY", U"الآن"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    engine::TextStyle style;
    style.language = engine::kSA;
    const engine::TextLayout l = Shaper().Layout(c.text, style);
    const auto* first = RunOf(l, c.first);
    const auto* mid = RunOf(l, c.ltr);
    const auto* last = RunOf(l, c.last);
    ASSERT_TRUE(first && mid && last);
    EXPECT_TRUE(first->rightToLeft);
    EXPECT_TRUE(last->rightToLeft);
    EXPECT_FALSE(mid->rightToLeft);  // shaped left to right: "12" stays "12"
    // Position 0 means that a space kept by this run can only follow the piece, not precede it.
    EXPECT_EQ(mid->text.find(c.ltr), 0u);
    // Right to left: the first word is rightmost, the last leftmost.
    EXPECT_GT(first->x, mid->x);
    EXPECT_GT(mid->x, last->x);
  }
}

TEST_F(TextTest, ArabicQuestionMarkComesFromTheFallbackFont) {
  engine::TextStyle style;
  style.language = engine::kSA;
  const engine::TextLayout l = Shaper().Layout("الفوز ? مرات", style);
  const auto* q = RunOf(l, U"?");
  ASSERT_NE(q, nullptr);
  // The font number is an index into the list that FontFiles gives for the same language and face
  // set.
  EXPECT_NE(q->font, 0);  // not Naskh, which has no "?"
  EXPECT_NE(TextShaper::FontFiles(engine::kSA, engine::FaceSet::A)[static_cast<size_t>(q->font)].find("DejaVu"),
            std::string::npos);
}

TEST_F(TextTest, EveryLanguageDrawsItsLineWithoutMissingGlyphs) {
  // The index doubles as the language number, so the strings must stand in the order of the
  // language constants.
  const char* lines[engine::kLanguageCount] = {
      "WIN ? TIMES 100%",      "ВЫИГРАТЬ ? РАЗ",        "GAGNER ? FOIS, Éteint",  "GEWINNE ? MAL, Grüße",
      "GANA ? VECES, Español", "GANHE ? VEZES, Ligado", "الفوز ? مرات 100%",      "? 回勝つ、オン",
      "? 번 우승, 켜기",       "赢 ? 次，中文",         "THẮNG ? LẦN, Tiếng Việt"};
  for (int lang = 0; lang < engine::kLanguageCount; ++lang)
    for (auto set : {engine::FaceSet::A, engine::FaceSet::B}) {
      SCOPED_TRACE(lines[lang]);
      EXPECT_EQ(Shaper().MissingGlyphs(lines[lang], lang, set), 0);
      engine::TextStyle style;
      style.language = lang;
      style.fontSet = set;
      const engine::TextBitmap bmp = Shaper().Render(lines[lang], style);
      ASSERT_GT(bmp.width, 20);
      size_t inked = 0;
      // Alpha is the fourth byte of each pixel: indices 3, 7, 11 and so on. Only pixels more than
      // half opaque count as ink.
      for (size_t i = 3; i < bmp.rgba.size(); i += 4) inked += bmp.rgba[i] > 128;
      EXPECT_GT(inked, 50u);
    }
  // The check itself sees a missing glyph: Japanese has none in the Latin fonts.
  EXPECT_GT(Shaper().MissingGlyphs("回勝つ", engine::kEN, engine::FaceSet::A), 0);
}

TEST_F(TextTest, WrapsAtSpacesAndBetweenIdeographs) {
  engine::TextStyle style;
  style.wrapWidth = 120;
  const engine::TextLayout latin = Shaper().Layout("The more friends you invite, the more coins", style);
  EXPECT_GT(latin.lines, 2);
  EXPECT_LE(latin.width, 120);
  for (const auto& r : latin.runs) EXPECT_NE(r.text.front(), U' ');  // no line starts with a space
  style.language = engine::kCN;
  // The sentence has no spaces, so a second line can only come from a break between characters.
  const engine::TextLayout han = Shaper().Layout("邀请的朋友越多，您获得的金币就越多", style);
  EXPECT_GT(han.lines, 1);
  EXPECT_LE(han.width, 120);
}

TEST(RichText, TagsColourTheirStretchAndUnknownTagsStayText) {
  std::vector<engine::Color> colors;
  const std::u32string plain =
      TextShaper::ParseRichText(U"a<color=green>bc</color>d<color=nope>e", engine::Color(1.0f), &colors);
  EXPECT_EQ(plain, U"abcd<color=nope>e");
  // Colours are counted by output characters, after known tags are removed: index 1 is the "b",
  // index 3 the "d" behind the closing tag.
  ASSERT_EQ(colors.size(), plain.size());
  EXPECT_EQ(colors[0], engine::Color(1.0f));
  EXPECT_EQ(colors[1], engine::Color(0.0f, 0.5f, 0.0f, 1.0f));
  EXPECT_EQ(colors[3], engine::Color(1.0f));
}

TEST(FontNames, NamesPickLanguageAndSetAndScriptsPickALanguage) {
  // Neither start value is the expected one, so the checks below prove that both were written.
  int lang = -1;
  engine::FaceSet set = engine::FaceSet::A;
  EXPECT_TRUE(engine::UiRenderer::ParseFontName("JP-B", lang, set));
  EXPECT_EQ(lang, engine::kJP);
  EXPECT_EQ(set, engine::FaceSet::B);
  EXPECT_FALSE(engine::UiRenderer::ParseFontName("XX-A", lang, set));
  EXPECT_EQ(engine::UiRenderer::GuessLanguage("مرحبا"), engine::kSA);
  EXPECT_EQ(engine::UiRenderer::GuessLanguage("한국어"), engine::kKR);
  // The kana at the end tell this from Chinese; the next string, Han characters alone, gives kCN.
  EXPECT_EQ(engine::UiRenderer::GuessLanguage("日本語です"), engine::kJP);
  EXPECT_EQ(engine::UiRenderer::GuessLanguage("中文"), engine::kCN);
  // Latin letters give kEN even with Vietnamese accents.
  EXPECT_EQ(engine::UiRenderer::GuessLanguage("Tiếng Việt"), engine::kEN);
}
