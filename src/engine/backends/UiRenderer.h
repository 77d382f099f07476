#pragma once
// Draws the interface model: every enabled canvas, its elements in their
// drawing order, images as coloured (or pictured) rectangles with fill
// amounts, texts through the TextShaper. A label's bitmap is kept on the GPU
// until its text, style or size changes, so an unchanged label costs one
// comparison per frame. Pressed buttons show through their tint.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/backends/TextShaper.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/ui/MeshEffect.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Text;
class Image;
struct UiNode;

class UiRenderer {
 public:
  UiRenderer();
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Needs a current GL context; starts the text shaper.
  bool Init(std::string* error);
  // Lays out and draws every canvas over the current framebuffer.
  void Render(World& world, int width, int height, RenderStats& stats);

  // Language whose fonts a Text with no font name uses; -1 (the default)
  // guesses it from the text's script.
  int defaultLanguage = -1;
  // A picture for Image.sprite, RGBA rows top to bottom. Replaces any
  // earlier picture of that name.
  void SetSprite(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba);
  // Where pictures named by sprites are looked up as NAME.png when not set.
  // Only plain names (letters, digits, '_', '-') are looked up; any other
  // draws the plain rectangle.
  std::string spriteDir;
  // The GL texture of a named render target may be shown by a sprite named
  // "rt:NAME"; the world renderer provides them.
  void SetRenderTextureSource(const class GlRenderer* renderer) { rtSource_ = renderer; }

  TextShaper& shaper() { return shaper_; }
  size_t CachedLabels() const { return labels_.size(); }

  // Which language and font set a Text's font name means: "EN-A", "SA-B",
  // "JP-A", ... (the codes of the language table). False when not such a name.
  static bool ParseFontName(const std::string& name, int& language, FaceSet& set);
  // The language whose fonts suit a text: Arabic, Hangul, kana, Han, else English.
  static int GuessLanguage(const std::string& utf8);

 private:
  struct Label {
    unsigned texture = 0;
    int width = 0, height = 0;
    // What it was made from; any change makes a new bitmap.
    std::string text;
    std::string font;
    int fontSet = 0, pixelSize = 0, wrapWidth = 0, align = 0, language = 0, rectH = 0;
    bool rich = true, bestFit = false;
    float lineSpacing = 1.0f;
    Color color{0.0f};
    int64_t lastFrame = 0;
  };
  struct Sprite {
    unsigned texture = 0;
    int width = 0, height = 0;
    uint64_t storedVersion = 0;  // of the PictureStore picture it was made from; 0: not from there
  };
  // One rectangle from lo to hi (screen pixels, origin bottom-left).
  void DrawQuad(const UiNode& node, Vec2 lo, Vec2 hi, Color color, unsigned texture, int fillMode, float fill,
                int fillOrigin, bool clockwise, int width, int height);
  // A nine-slice image as up to nine plain quads (slice_ holds its borders).
  void DrawSliced(const UiNode& node, const UiRect& r, Color color, unsigned texture, int width, int height);
  void DrawText(const UiNode& node, const Text& text, int width, int height, RenderStats& stats);
  void DrawImage(const UiNode& node, const Image& image, int width, int height);
  unsigned SpriteTexture(const std::string& name);

  TextShaper shaper_;
  struct Uniforms {
    int rect = -1, uv = -1, color = -1, fill = -1, corner = -1, slice = -1, uvRange = -1;
  };
  void SetUv(float u0, float v0, float u1, float v1) { uv_[0] = u0, uv_[1] = v0, uv_[2] = u1, uv_[3] = v1; }
  // plain, with fill, nine-slice; then the same with corner colours
  unsigned programs_[6] = {0, 0, 0, 0, 0, 0};
  Uniforms u_[6];
  float slice_[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // the next quad's nine-slice; x 0: none
  std::vector<UiVertex> corners_;
  int current_ = -1;
  float uv_[4] = {0.0f, 1.0f, 1.0f, 0.0f};
  unsigned vao_ = 0, white_ = 0;
  std::map<const Text*, Label> labels_;
  std::map<std::string, Sprite> sprites_;
  std::vector<class Canvas*> canvases_;  // kept to spare an allocation per frame
  const GlRenderer* rtSource_ = nullptr;
  int64_t frame_ = 0;
  bool ready_ = false;
};

}  // namespace engine
