/*
 * Draws the interface canvases as textured quads over the current framebuffer. Render rebuilds
 * each canvas and hands its nodes to DrawText or DrawImage, and both end in DrawQuad. The picture
 * coordinates and nine-slice borders travel through the members uv_ and slice_, which the callers
 * set before the quad, and current_ remembers the bound program within a frame. Textures are
 * cached by name in sprites_ and by Text object in labels_. Init has to succeed first, and the GL
 * context must be current for Init, drawing and destruction.
 */
#include "engine/backends/UiRenderer.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>

#include "engine/backends/GlRenderer.h"
#include "engine/backends/GlUtil.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/MeshEffect.h"
#include "engine/ui/PictureStore.h"

namespace engine {
namespace {

// Needs no vertex buffer: vertex numbers 0 to 3 give the corners (0,0), (1,0), (0,1) and (1,1).
// That is both the order of a triangle strip and the order of uCorner.
const char* kUiVs = R"(
uniform vec4 uRect;   // x0, y0, x1, y1 in clip space
uniform vec4 uUv;     // u0, v0, u1, v1
out vec2 vUv;
out vec2 vLocal;      // 0..1 over the rectangle, y up
#if CORNERS
uniform vec4 uCorner[4];  // colour of each corner: bottom-left, bottom-right, top-left, top-right
out vec4 vCorner;
#endif
void main() {
  vec2 c = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
  vLocal = c;
#if CORNERS
  vCorner = uCorner[gl_VertexID];
#endif
  vUv = mix(uUv.xy, uUv.zw, c);
  gl_Position = vec4(mix(uRect.xy, uRect.zw, c), 0.0, 1.0);
}
)";

// Fill: x mode (0 none, 1 horizontal, 2 vertical, 3 radial), y amount,
// z origin, w clockwise (1) or not (0).
const char* kUiFs = R"(
precision mediump float;
in vec2 vUv;
in vec2 vLocal;
#if CORNERS
in vec4 vCorner;
#define SHADE(c) ((c) * vCorner)
#else
#define SHADE(c) (c)
#endif
uniform sampler2D uTex;
uniform vec4 uColor;
uniform vec4 uFill;
uniform vec4 uUvRange;  // u0, v0, u1, v1 (sliced pictures)
uniform vec4 uSlice;    // border as a share of the rectangle (x, y) and of the picture (z, w)
out vec4 fragColor;
#if SLICE
// One axis of a nine-slice: the ends keep the picture's border, the middle stretches.
float Slice(float t, float b, float p) {
  if (t < b) return t / b * p;
  if (t > 1.0 - b) return 1.0 - (1.0 - t) / b * p;
  return p + (t - b) / (1.0 - 2.0 * b) * (1.0 - 2.0 * p);
}
#endif
void main() {
#if SLICE
  vec2 s = vec2(Slice(vLocal.x, uSlice.x, uSlice.z), Slice(vLocal.y, uSlice.y, uSlice.w));
  fragColor = SHADE(texture(uTex, mix(uUvRange.xy, uUvRange.zw, s)) * uColor);
  return;
#endif
#if FILL
  int mode = int(uFill.x + 0.5);
  int origin = int(uFill.z + 0.5);
  if (mode == 1) {
    float t = origin == 1 ? 1.0 - vLocal.x : vLocal.x;
    if (t > uFill.y) discard;
  } else if (mode == 2) {
    float t = origin == 1 ? 1.0 - vLocal.y : vLocal.y;
    if (t > uFill.y) discard;
  } else if (mode == 3) {
    vec2 d = vLocal - 0.5;
    float a = atan(d.x, d.y);            // 0 at the top, growing clockwise
    a -= float(origin) * 1.5707963;      // origins: top, right, bottom, left
    if (uFill.w < 0.5) a = -a;
    float t = fract(a / 6.2831853 + 1.0);
    if (t > uFill.y || uFill.y <= 0.0) discard;
  }
#endif
  fragColor = SHADE(texture(uTex, vUv) * uColor);
}
)";

// Labels are drawn pixel for pixel: nearest sampling is exact and cheaper.
unsigned MakeTexture(int w, int h, const uint8_t* rgba, bool nearest = false) {
  GLuint t = 0;
  glGenTextures(1, &t);
  // The new texture stays bound on return; SpriteTexture relies on this to build mipmaps right
  // afterwards.
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
  // Without clamping, linear filtering would mix in the opposite edge of the picture along the
  // borders.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

// Horizontal alignment (0 left, 1 centre, 2 right) and vertical (0 top,
// 1 middle, 2 bottom) of an anchor.
void SplitAnchor(TextAnchor a, int& h, int& v) {
  // The anchors count in rows of three from the top left: 5 gives h = 2 and v = 1, right and
  // middle.
  const int i = static_cast<int>(a);
  h = i % 3;
  v = i / 3;
}

// Letters, digits, '_' and '-' only: such a name is one file in the picture folder.
bool IsPlainPictureName(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

// In the order of the Language enum, because ParseFontName returns the index as the language.
const char* kLangCodes[kLanguageCount] = {"EN", "RU", "FR", "DE", "ES", "PT", "SA", "JP", "KR", "CN", "VN"};

}  // namespace

UiRenderer::UiRenderer() = default;

UiRenderer::~UiRenderer() {
  // Without a finished Init there is no texture or array object to give back.
  if (!ready_) return;
  for (auto& [_, l] : labels_) glDeleteTextures(1, &l.texture);
  for (auto& [_, s] : sprites_) glDeleteTextures(1, &s.texture);
  glDeleteTextures(1, &white_);
  glDeleteVertexArrays(1, &vao_);
  for (unsigned p : programs_) glDeleteProgram(p);
}

bool UiRenderer::Init(std::string* error) {
  if (!shaper_.Init(error)) return false;
  // Builds of one shader: plain, with the fill cut-off for filled images,
  // nine-slice, each with and without corner colours (llvmpipe runs both
  // sides of a branch, and an unused varying still costs every pixel).
  for (int corners = 0; corners < 2; ++corners)
    for (int kind = 0; kind < 3; ++kind) {
      const std::string defs = std::string("#version 300 es\n#define FILL ") + (kind == 1 ? "1" : "0") +
                               "\n#define SLICE " + (kind == 2 ? "1" : "0") + "\n#define CORNERS " +
                               (corners ? "1" : "0") + "\n";
      // GLSL ES wants #version on the first line, so the defines go in front of the shared source
      // and not inside it.
      const std::string vs = defs + kUiVs, fs = defs + kUiFs;
      // Kinds 0 to 2 are plain, fill and slice, and corner colours add 3: a filled image with
      // corner colours is build 4. DrawQuad works out the same number.
      const int i = kind + 3 * corners;
      programs_[i] = gl::Program(vs.c_str(), fs.c_str(), error);
      if (!programs_[i]) return false;
      const GLuint p = programs_[i];
      // A uniform that a build does not use gets location -1, and GL ignores writes to it.
      u_[i] = {glGetUniformLocation(p, "uRect"),   glGetUniformLocation(p, "uUv"),
               glGetUniformLocation(p, "uColor"),  glGetUniformLocation(p, "uFill"),
               glGetUniformLocation(p, "uCorner"), glGetUniformLocation(p, "uSlice"),
               glGetUniformLocation(p, "uUvRange")};
      glUseProgram(p);
      // Unit 0 is the one Render makes active before drawing.
      glUniform1i(glGetUniformLocation(p, "uTex"), 0);
    }
  // Holds no attributes, since the vertex shader works from the vertex number alone.
  glGenVertexArrays(1, &vao_);
  // One white pixel lets a rectangle without a picture go through the same shader: white times the
  // colour is the colour.
  const uint8_t white[4] = {255, 255, 255, 255};
  white_ = MakeTexture(1, 1, white);
  ready_ = true;
  return true;
}

// Reads names such as "JP-B", a language code and a font set. On false neither output is changed,
// and DrawText counts on that to keep its own language.
bool UiRenderer::ParseFontName(const std::string& name, int& language, FaceSet& set) {
  if (name.size() != 4 || name[2] != '-' || (name[3] != 'A' && name[3] != 'B')) return false;
  for (int i = 0; i < kLanguageCount; ++i)
    if (name.compare(0, 2, kLangCodes[i]) == 0) {
      language = i;
      set = name[3] == 'A' ? FaceSet::A : FaceSet::B;
      return true;
    }
  return false;
}

// Arabic, Hangul and kana settle the language at once. Ideographs alone do not, as Japanese uses
// them too, so the scan goes on: ideographs followed by kana give Japanese, ideographs only give
// Chinese. Everything else, Cyrillic included, counts as English, which has the same font chain as
// the other default languages.
int UiRenderer::GuessLanguage(const std::string& utf8) {
  bool han = false;
  for (char32_t c : TextShaper::Utf8ToUtf32(utf8)) {
    if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0xFB50 && c <= 0xFEFF)) return kSA;
    if (c >= 0xAC00 && c <= 0xD7AF) return kKR;
    if (c >= 0x3040 && c <= 0x30FF) return kJP;
    if (c >= 0x4E00 && c <= 0x9FFF) han = true;
  }
  return han ? kCN : kEN;
}

void UiRenderer::SetSprite(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba) {
  // Calls before Init, empty sizes and buffers too short for the stated size are ignored, leaving
  // any earlier picture in place.
  if (!ready_ || width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return;
  Sprite& s = sprites_[name];
  if (s.texture) glDeleteTextures(1, &s.texture);
  s = {MakeTexture(width, height, rgba.data()), width, height};
}

// Looks a name up in a fixed order: empty, render target, stored picture, cache, then the picture
// folder. What cannot be found falls back to the white texture.
unsigned UiRenderer::SpriteTexture(const std::string& name) {
  if (name.empty()) return white_;
  if (name.rfind("rt:", 0) == 0) {
    const unsigned t = rtSource_ ? rtSource_->RenderTexture(name.substr(3)) : 0u;
    return t ? t : white_;
  }
  // A picture made while the game runs, uploaded again when it changes.
  if (const StoredPicture* p = PictureStore::Find(name)) {
    Sprite& s = sprites_[name];
    if (s.storedVersion != p->version) {
      // The old texture goes first, as the assignment below overwrites its handle.
      if (s.texture) glDeleteTextures(1, &s.texture);
      s = {MakeTexture(p->width, p->height, p->rgba.data()), p->width, p->height, p->version};
    }
    return s.texture;
  }
  auto it = sprites_.find(name);
  if (it != sprites_.end()) return it->second.texture ? it->second.texture : white_;
  // First use of a name: try the picture folder once; a missing picture
  // draws as a plain rectangle of the image's colour.
  Sprite s;
  if (!spriteDir.empty()) {
    if (!IsPlainPictureName(name)) {
      // Names come from data and downloads: none may reach outside the folder.
      Log("ui: picture name \"" + name + "\" is not a plain name; drawn without a picture");
    } else {
      const std::string path = spriteDir + "/" + name + ".png";
      int w = 0, h = 0, n = 0;
      // The last argument asks for four channels whatever the file has, which is the layout
      // MakeTexture uploads.
      if (stbi_uc* px = stbi_load(path.c_str(), &w, &h, &n, 4)) {
        // The texture is still bound after this, so the mipmap calls below act on it.
        s = {MakeTexture(w, h, px), w, h};
        stbi_image_free(px);
        // Icons are drawn well below their size; without mipmaps thin parts flicker away.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
      } else {
        Log("ui: no picture " + path);
      }
    }
  }
  // Failures are stored too, with texture 0, so a missing file is tried and logged once and not on
  // each frame.
  sprites_[name] = s;
  return s.texture ? s.texture : white_;
}

void UiRenderer::DrawQuad(const UiNode& node, Vec2 lo, Vec2 hi, Color color, unsigned texture, int fillMode, float fill,
                          int fillOrigin, bool clockwise, int width, int height) {
  // A slice_[0] above 0 is the sign for nine-slice and wins over a fill mode.
  const int kind = slice_[0] > 0.0f ? 2 : fillMode ? 1 : 0;
  const int want = kind + (node.effect ? 3 : 0);
  // Only the program switch is saved. Uniforms belong to a program, so those a build needs are
  // sent again for each quad.
  if (want != current_) {
    current_ = want;
    glUseProgram(programs_[want]);
  }
  const Uniforms& u = u_[want];
  glUniform4fv(u.uv, 1, uv_);
  if (kind == 2) {
    glUniform4fv(u.slice, 1, slice_);
    glUniform4fv(u.uvRange, 1, uv_);
  }
  // Corner colours, from white, as a mesh effect on the object rewrites them.
  if (node.effect) {
    float corners[16];
    // Starts white, so corners stay untinted if the effect hands back fewer than four vertices.
    std::fill(std::begin(corners), std::end(corners), 1.0f);
    corners_.assign(4, UiVertex{});
    // The order must match the vertex numbers in the shader: bottom-left, bottom-right, top-left,
    // top-right.
    corners_[0].position = lo;
    corners_[1].position = Vec2(hi.x, lo.y);
    corners_[2].position = Vec2(lo.x, hi.y);
    corners_[3].position = hi;
    node.effect->ModifyMesh(corners_);
    for (size_t i = 0; i < 4 && i < corners_.size(); ++i)
      for (int k = 0; k < 4; ++k) corners[i * 4 + k] = corners_[i].color[k];
    glUniform4fv(u.corner, 4, corners);
  }
  // From pixels to clip space, with y growing upwards in both: x = 120 in a width of 480 gives
  // 0.25 * 2 - 1 = -0.5.
  const float x0 = lo.x / width * 2.0f - 1.0f, y0 = lo.y / height * 2.0f - 1.0f;
  const float x1 = hi.x / width * 2.0f - 1.0f, y1 = hi.y / height * 2.0f - 1.0f;
  glUniform4f(u.rect, x0, y0, x1, y1);
  glUniform4f(u.color, color.x, color.y, color.z, color.w);
  if (kind == 1)
    glUniform4f(u.fill, static_cast<float>(fillMode), fill, static_cast<float>(fillOrigin), clockwise ? 1.0f : 0.0f);
  glBindTexture(GL_TEXTURE_2D, texture);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void UiRenderer::DrawImage(const UiNode& node, const Image& image, int width, int height) {
  const Color c = image.DrawColor();
  if (c.w <= 0.0f) return;
  int mode = 0;
  if (image.type == ImageType::Filled)
    mode = image.fillMethod == FillMethod::Horizontal ? 1 : image.fillMethod == FillMethod::Vertical ? 2 : 3;
  // An empty fill shows nothing, so the quad is skipped.
  if (mode && image.VisibleFill() <= 0.0f) return;
  const std::string& sprite = image.ShownSprite();
  // The quad's lower edge gets v = 1, the last row stored, which puts the first row at the top.
  SetUv(0.0f, 1.0f, 1.0f, 0.0f);                                   // pictures are stored top row first
  if (sprite.rfind("rt:", 0) == 0) SetUv(0.0f, 0.0f, 1.0f, 1.0f);  // GL targets are bottom-up
  UiRect r = node.rect;
  // Has to come before the searches in sprites_ below, since this call is what loads the entry on
  // first use.
  const unsigned tex = SpriteTexture(sprite);
  // The white texture has no proportions worth keeping, so a missing picture fills the whole
  // rectangle.
  if (image.preserveAspect && tex != white_) {
    auto it = sprites_.find(sprite);
    if (it != sprites_.end() && it->second.height > 0 && r.size.y > 0) {
      const float want = static_cast<float>(it->second.width) / it->second.height;
      const float have = r.size.x / r.size.y;
      // The rectangle is too wide, so the sides are cut: a 200 x 100 picture in 300 x 100 is drawn
      // 200 wide and moved right by 50.
      if (have > want) {
        const float w = r.size.y * want;
        r.min.x += (r.size.x - w) * 0.5f;
        r.size.x = w;
      } else {
        // Too tall: the same picture in 200 x 200 is drawn 100 high and moved up by 50.
        const float h = r.size.x / want;
        r.min.y += (r.size.y - h) * 0.5f;
        r.size.y = h;
      }
    }
  }
  if (image.type == ImageType::Sliced && image.border > 0.0f && tex != white_) {
    auto it = sprites_.find(sprite);
    if (it != sprites_.end() && it->second.width > 0 && it->second.height > 0 && r.size.x > 0 && r.size.y > 0) {
      // The border is measured in picture pixels; borderSize, when set, gives it another size on
      // screen. The node's scale applies to the screen size only.
      const float drawn = image.borderSize > 0.0f ? image.borderSize : image.border;
      const float bx = drawn * node.scale.x, by = drawn * node.scale.y;
      // Shares of the whole, capped at half so that opposite borders cannot overlap. A border of
      // 16 in a 64-pixel picture takes 0.25 of it; drawn at scale 2 on a rectangle 320 wide it
      // takes 32 / 320 = 0.1.
      slice_[0] = std::min(0.5f, bx / r.size.x);
      slice_[1] = std::min(0.5f, by / r.size.y);
      slice_[2] = std::min(0.5f, image.border / it->second.width);
      slice_[3] = std::min(0.5f, image.border / it->second.height);
      // Without corner colours the nine parts go as plain quads: the same
      // stretch, where the shader that works it out per pixel cost the
      // software renderer a sixth of the interface.
      if (!node.effect && !mode) {
        DrawSliced(node, r, c, tex, width, height);
        return;
      }
    }
  }
  DrawQuad(node, r.min, r.min + r.size, c, tex, mode, image.VisibleFill(), image.fillOrigin, image.fillClockwise, width,
           height);
  // Must be cleared, or DrawQuad would draw the next label or image as a nine-slice. The early
  // return above needs no reset because DrawSliced clears it itself.
  slice_[0] = 0.0f;
}

void UiRenderer::DrawSliced(const UiNode& node, const UiRect& r, Color color, unsigned texture, int width, int height) {
  // Edges of the three columns and rows on screen and in the picture, as
  // shares: the borders keep the picture's border, the middles stretch.
  const float u0 = uv_[0], v0 = uv_[1], u1 = uv_[2], v1 = uv_[3];
  const float lx[4] = {0.0f, slice_[0], 1.0f - slice_[0], 1.0f}, ly[4] = {0.0f, slice_[1], 1.0f - slice_[1], 1.0f};
  const float px[4] = {0.0f, slice_[2], 1.0f - slice_[2], 1.0f}, py[4] = {0.0f, slice_[3], 1.0f - slice_[3], 1.0f};
  float sx[4], sy[4];
  // Neighbouring parts share these edge values, so no gap can open between them.
  for (int k = 0; k < 4; ++k) {
    sx[k] = r.min.x + lx[k] * r.size.x;
    sy[k] = r.min.y + ly[k] * r.size.y;
  }
  sx[3] = r.min.x + r.size.x;  // the outer edges exactly where the whole rectangle's are
  sy[3] = r.min.y + r.size.y;
  // Cleared before the first part is drawn, otherwise DrawQuad would slice each part again.
  slice_[0] = 0.0f;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      if (sx[x + 1] <= sx[x] || sy[y + 1] <= sy[y]) continue;  // a middle squeezed out by wide borders
      // SetUv overwrites uv_, hence the copies u0 to v1 taken at the top. The mix also works for
      // flipped pictures: with v0 = 1 and v1 = 0, a share of 0.25 gives 0.75.
      SetUv(u0 + (u1 - u0) * px[x], v0 + (v1 - v0) * py[y], u0 + (u1 - u0) * px[x + 1], v0 + (v1 - v0) * py[y + 1]);
      DrawQuad(node, Vec2(sx[x], sy[y]), Vec2(sx[x + 1], sy[y + 1]), color, texture, 0, 1.0f, 0, true, width, height);
    }
}

void UiRenderer::DrawText(const UiNode& node, const Text& text, int width, int height, RenderStats& stats) {
  if (text.text.empty()) return;
  const Color c = text.DrawColor();
  if (c.w <= 0.0f) return;
  // A language in the font name comes first, then defaultLanguage, then the current one; a value
  // outside the table leads to a guess from the text itself.
  int lang = defaultLanguage >= 0 ? defaultLanguage : Text::currentLanguage;
  FaceSet set = text.fontSet == FontSet::B ? FaceSet::B : FaceSet::A;
  if (!text.font.empty()) {
    FaceSet named;
    if (ParseFontName(text.font, lang, named)) set = named;
  }
  if (lang < 0 || lang >= kLanguageCount) lang = GuessLanguage(text.text);
  int ha = 1, va = 1;
  SplitAnchor(text.alignment, ha, va);
  // Glyphs are rendered at their final screen size, since labels are drawn pixel for pixel and a
  // stretched texture would blur or drop pixels.
  const int pixelSize = std::max(4, static_cast<int>(std::lround(text.fontSize * node.scale.y)));
  // At least 1, because 0 would tell the shaper not to wrap at all.
  const int wrapWidth = text.wrap ? std::max(1, static_cast<int>(node.rect.size.x)) : 0;
  const int rectH = static_cast<int>(node.rect.size.y);

  // Creates an empty entry on first sight. The key is just an address, so the comparison below
  // covers the inputs of the bitmap: another Text that later sits at the same address is rendered
  // afresh if it differs.
  Label& l = labels_[&text];
  const bool same = l.texture && l.text == text.text && l.font == text.font && l.fontSet == static_cast<int>(set) &&
                    l.pixelSize == pixelSize && l.wrapWidth == wrapWidth && l.align == ha && l.language == lang &&
                    l.rich == text.richText && l.color == text.color && l.bestFit == text.bestFit &&
                    (!text.bestFit || l.rectH == rectH) && l.lineSpacing == text.lineSpacing;
  if (same) {
    ++stats.textCacheHits;
  } else {
    TextStyle style;
    style.language = lang;
    style.fontSet = set;
    style.pixelSize = pixelSize;
    style.color = text.color;  // the tint is applied when drawing, so pressing does not re-render
    style.richText = text.richText;
    style.wrapWidth = wrapWidth;
    style.align = ha;
    style.lineSpacing = text.lineSpacing;
    TextBitmap bmp = shaper_.Render(text.text, style);
    const int minSize = std::max(4, static_cast<int>(std::lround(text.minFontSize * node.scale.y)));
    // Best fit: shrink until the block fits the rectangle's height and no
    // word has to be cut to fit its width.
    while (text.bestFit && (bmp.height > rectH || bmp.layout.brokeWord) && style.pixelSize > minSize) {
      // Whole-number steps: 30 goes to 27, 24, 21. The size falls each time and stops at minSize,
      // so the loop ends even if the text never fits.
      style.pixelSize = std::max(minSize, style.pixelSize * 9 / 10);
      bmp = shaper_.Render(text.text, style);
    }
    // A new texture rather than re-uploading one the GPU may still read.
    if (l.texture) glDeleteTextures(1, &l.texture);
    // Text that comes out with no width gets no texture and is skipped further down.
    l.texture = bmp.width > 0 ? MakeTexture(bmp.width, bmp.height, bmp.rgba.data(), true) : 0;
    l.width = bmp.width;
    l.height = bmp.height;
    l.text = text.text;
    l.font = text.font;
    l.fontSet = static_cast<int>(set);
    // The size asked for, not the one best fit arrived at; storing the shrunken size would make
    // the comparison fail on each frame.
    l.pixelSize = pixelSize;
    l.wrapWidth = wrapWidth;
    l.align = ha;
    l.language = lang;
    l.rich = text.richText;
    l.color = text.color;
    l.bestFit = text.bestFit;
    l.rectH = rectH;
    l.lineSpacing = text.lineSpacing;
    ++stats.textUploads;
  }
  // Marks the label as in use, which keeps Render from dropping it.
  l.lastFrame = frame_;
  if (!l.texture) return;
  const UiRect& r = node.rect;
  UiRect q;
  q.size = Vec2(static_cast<float>(l.width), static_cast<float>(l.height));
  q.min.x = ha == 0 ? r.min.x : ha == 1 ? r.min.x + (r.size.x - q.size.x) * 0.5f : r.min.x + r.size.x - q.size.x;
  // y grows upwards, so top alignment measures from the upper edge. A label larger than its
  // rectangle sticks out, evenly on both sides when centred.
  q.min.y = va == 0 ? r.min.y + r.size.y - q.size.y : va == 1 ? r.min.y + (r.size.y - q.size.y) * 0.5f : r.min.y;
  q.min = glm::floor(q.min + 0.5f);  // whole pixels keep glyphs sharp
  SetUv(0.0f, 1.0f, 1.0f, 0.0f);
  // The label keeps its own colours (rich text); the tint multiplies them.
  DrawQuad(node, q.min, q.min + q.size, text.tint, l.texture, 0, 1.0f, 0, true, width, height);
}

void UiRenderer::Render(World& world, int width, int height, RenderStats& stats) {
  if (!ready_ || width <= 0 || height <= 0) return;
  // Goes up before any label is drawn, as lastFrame is compared with it at the end.
  ++frame_;
  canvases_.clear();
  Canvas::CanvasesOf(world, canvases_);
  glViewport(0, 0, width, height);
  // Without a depth test the drawing order decides what covers what, canvas by canvas and node by
  // node.
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that the target's alpha stays right: half-transparent over opaque
  // gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_SCISSOR_TEST);
  // Other code may have bound another program since the last frame; -1 makes the first quad bind
  // its own.
  current_ = -1;
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  for (Canvas* canvas : canvases_) {
    // The nodes are read after the rebuild, so their rectangles belong to this frame's size and
    // insets.
    canvas->Rebuild(width, height, Screen::safeInsets());
    for (const UiNode& node : canvas->Nodes()) {
      if (!node.graphic || !node.graphic->enabled()) continue;
      const UiRect& cl = node.clip;
      if (cl.size.x <= 0.0f || cl.size.y <= 0.0f) continue;
      // GL counts scissor boxes from the lower left, as the node rectangles do, so y needs no
      // flip.
      glScissor(static_cast<int>(cl.min.x), static_cast<int>(cl.min.y), static_cast<int>(std::ceil(cl.size.x)),
                static_cast<int>(std::ceil(cl.size.y)));
      if (auto* t = dynamic_cast<const Text*>(node.graphic))
        DrawText(node, *t, width, height, stats);
      else if (auto* im = dynamic_cast<const Image*>(node.graphic))
        DrawImage(node, *im, width, height);
      // Counts nodes handed on, not GL calls: an image drawn in nine parts adds 1, and so does a
      // fully transparent one.
      ++stats.drawCalls;
    }
  }
  // Puts back the states the interface changed, so that depth writes work again for whatever is
  // drawn next.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  // Labels not drawn for a few frames give their texture back.
  for (auto it = labels_.begin(); it != labels_.end();) {
    // A label last drawn in frame 10 survives frames 11 to 13 and goes in frame 14. This also
    // clears entries whose Text is gone; the key is never followed, only compared.
    if (frame_ - it->second.lastFrame > 3) {
      if (it->second.texture) glDeleteTextures(1, &it->second.texture);
      it = labels_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
