#pragma once
// What the renderer draws, as plain components: the GL backend reads these,
// the headless build ignores them. No GL here.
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
  std::string material = "standard";  // "standard", "unlit", "emissive", "glass"
  bool castShadow = true;
};

// A mesh made in code: "box", "wedge", "cylinder", "sphere", "capsule",
// "plane" (subdivided along z so the world bend shows), "quad".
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

// A view into the world. The highest `depth` among enabled cameras draws last.
class Camera : public Component {
  ZEM_COMPONENT(Camera)
  static void Declare(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView);
    t.Field("nearClip", &Camera::nearClip);
    t.Field("farClip", &Camera::farClip);
    t.Field("depth", &Camera::depth);
    t.Field("cullingMask", &Camera::cullingMask);
  }
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 400.0f;
  int depth = 0;
  int cullingMask = -1;  // layer bits drawn
};

}  // namespace engine
