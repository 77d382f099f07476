#pragma once
// What the renderer draws, as plain components: the GL backend reads these,
// the headless build ignores them. No GL here.
//
// Sections: Renderer, MeshRenderer | Camera | Environment (sun, fog, sky) |
// CurvedWorld (the four bend numbers) | RenderStats.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Component.h"

namespace engine {

// Anything drawn. Disabling it hides the object without deactivating it.
class Renderer : public Component {
 public:
  static constexpr const char* kTypeName = "Renderer";
  template <class B>
  static void DeclareBase(B& t) {
    t.Field("color", &Renderer::color);
    t.Field("material", &Renderer::material);
    t.Field("castShadow", &Renderer::castShadow);
  }
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  // "standard" (sun + ambient + fog), "unlit" (flat colour + fog),
  // "emissive" (flat colour, ignores fog: signs and lights), "glass"
  // (lit, blended with color.a), "shadow" (soft dark blob, blended; use on a
  // "disc" or "quad" a little above the ground).
  std::string material = "standard";
  bool castShadow = true;
};

// A mesh made in code: "box", "wedge" (a ramp rising along +z), "cylinder"
// and "capsule" (axis y), "sphere", "plane" (x-z, subdivided along z so the
// world bend shows), "quad" (x-y, facing -z), "disc" (x-z), "cone" (point
// up), "ring" (round y, the tube a quarter of the width) and "arch" (the half
// of that ring on the +z side). Every mesh spans
// -0.5..0.5 on each axis before `size`.
class MeshRenderer : public Renderer {
  ZEM_COMPONENT(MeshRenderer)
  static void Declare(TypeBuilder<MeshRenderer>& t) {
    DeclareBase(t);
    t.Field("mesh", &MeshRenderer::mesh);
    t.Field("size", &MeshRenderer::size);
    t.Field("offset", &MeshRenderer::offset);
  }
  std::string mesh = "box";
  Vec3 size{1.0f};    // mesh extent in local units before the object's scale
  Vec3 offset{0.0f};  // mesh centre in local units
};

// A view into the world, looking along its object's forward (+z). Cameras
// draw in rising `depth`; a camera with a `targetTexture` draws into that
// named texture instead of the screen (the live view of an online race).
class Camera : public Component {
  ZEM_COMPONENT(Camera)
  static void Declare(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView);
    t.Field("minHorizontalFieldOfView", &Camera::minHorizontalFieldOfView);
    t.Field("nearClip", &Camera::nearClip);
    t.Field("farClip", &Camera::farClip);
    t.Field("depth", &Camera::depth);
    t.Field("cullingMask", &Camera::cullingMask);
    t.Field("clearSky", &Camera::clearSky);
    t.Field("targetTexture", &Camera::targetTexture);
    t.Field("targetWidth", &Camera::targetWidth);
    t.Field("targetHeight", &Camera::targetHeight);
  }
  float fieldOfView = 60.0f;  // vertical, degrees
  // Degrees across that a narrow (portrait) screen still shows: the vertical
  // angle widens until the horizontal one reaches this. 0: fixed vertical.
  float minHorizontalFieldOfView = 0.0f;
  // The vertical field of view on a screen of this aspect (width / height),
  // degrees, capped below 170 so a very tall screen stays a perspective.
  float VerticalFieldOfView(float aspect) const {
    if (minHorizontalFieldOfView <= 0.0f || aspect <= 0.0f) return fieldOfView;
    const float halfH = minHorizontalFieldOfView * 0.5f * 3.14159265f / 180.0f;
    const float needed = 2.0f * std::atan(std::tan(halfH) / aspect) * 180.0f / 3.14159265f;
    return std::min(std::max(fieldOfView, needed), 170.0f);
  }
  float nearClip = 0.3f;
  float farClip = 400.0f;
  int depth = 0;
  int cullingMask = -1;       // layer bits drawn
  bool clearSky = true;       // false: keeps what earlier cameras drew, clears depth only
  std::string targetTexture;  // empty: the screen
  int targetWidth = 256;
  int targetHeight = 256;
};

// Light, fog and sky of the scene: the first active one found is used;
// without one the renderer uses these defaults.
class Environment : public Component {
  ZEM_COMPONENT(Environment)
  static void Declare(TypeBuilder<Environment>& t) {
    t.Field("sunDirection", &Environment::sunDirection);
    t.Field("sunColor", &Environment::sunColor);
    t.Field("ambientColor", &Environment::ambientColor);
    t.Field("fog", &Environment::fog);
    t.Field("fogColor", &Environment::fogColor);
    t.Field("fogStart", &Environment::fogStart);
    t.Field("fogEnd", &Environment::fogEnd);
    t.Field("skyTop", &Environment::skyTop);
    t.Field("skyHorizon", &Environment::skyHorizon);
    t.Field("clouds", &Environment::clouds);
    t.Field("cloudColor", &Environment::cloudColor);
    t.Field("skyRotation", &Environment::skyRotation);
  }
  Vec3 sunDirection{-0.4f, -1.0f, 0.5f};  // the way the light travels
  Color sunColor{1.0f, 0.96f, 0.88f, 1.0f};
  Color ambientColor{0.45f, 0.5f, 0.6f, 1.0f};
  bool fog = true;
  Color fogColor{0.78f, 0.86f, 0.95f, 1.0f};
  float fogStart = 70.0f;  // distance from the camera, units
  float fogEnd = 130.0f;
  Color skyTop{0.3f, 0.55f, 0.9f, 1.0f};
  Color skyHorizon{0.78f, 0.86f, 0.95f, 1.0f};
  float clouds = 0.0f;  // cover of the cloud bands above the horizon, 0 (none) to 1
  Color cloudColor{1.0f, 1.0f, 1.0f, 1.0f};
  float skyRotation = 0.0f;  // degrees the clouds are turned about the vertical
};

// The curved horizon. Everything drawn is moved, in the vertex shader, by
//   x += horizontalBend * d * d / 1000,  d = max(0, ahead - horizontalBias)
//   y += verticalBend   * d * d / 1000,  d = max(0, ahead - verticalBias)
// where `ahead` is the distance in front of the camera along its flattened
// forward. So a bend of -2 drops the world 20 units at 100 units past the
// bias. Deactivating the object switches the bend off.
class CurvedWorld : public Component {
  ZEM_COMPONENT(CurvedWorld)
  static void Declare(TypeBuilder<CurvedWorld>& t) {
    t.Field("horizontalBend", &CurvedWorld::horizontalBend);
    t.Field("verticalBend", &CurvedWorld::verticalBend);
    t.Field("horizontalBias", &CurvedWorld::horizontalBias);
    t.Field("verticalBias", &CurvedWorld::verticalBias);
  }
  float horizontalBend = 0.0f;
  float verticalBend = 0.0f;
  float horizontalBias = 0.0f;  // units ahead of the camera before bending starts
  float verticalBias = 0.0f;
};

// Bend offset of a point `ahead` units in front of the camera: what the
// vertex shader adds to x and y. Shared so game code can place things (a
// blob shadow, a pick ray) where they appear.
inline Vec2 CurvedWorldOffset(const CurvedWorld& c, float ahead) {
  const float dx = ahead > c.horizontalBias ? ahead - c.horizontalBias : 0.0f;
  const float dy = ahead > c.verticalBias ? ahead - c.verticalBias : 0.0f;
  return {c.horizontalBend * dx * dx * 0.001f, c.verticalBend * dy * dy * 0.001f};
}

// What the last frame cost, filled by the renderer.
struct RenderStats {
  int drawCalls = 0;
  int instances = 0;
  int culled = 0;        // meshes a camera left out as outside its view (summed over cameras)
  int stateChanges = 0;  // shader, mesh or blend switches
  int textUploads = 0;   // labels rasterised this frame (cache misses)
  int textCacheHits = 0;
};

}  // namespace engine
