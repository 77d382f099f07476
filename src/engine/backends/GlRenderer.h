#pragma once
// The OpenGL ES 3.0 renderer of the world: meshes made in code, drawn
// instanced in groups of (material, mesh) so state changes stay few, lit by
// one sun plus ambient, fogged, over a sky gradient, every vertex moved by
// the curved-world bend. Needs a current GL context for all its calls.
//
// Sections: GlRenderer (init, render, read back) | render targets.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Renderer.h"

namespace engine {

class GlRenderer {
 public:
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Compiles the shaders and uploads the meshes. False with a message when
  // the context cannot serve them.
  bool Init(std::string* error);
  // Draws every enabled camera of the world: cameras with a target texture
  // into it, the others to the current framebuffer of width × height pixels.
  // Without a camera only the sky is drawn.
  void Render(World& world, int width, int height);
  const RenderStats& Stats() const { return stats_; }
  RenderStats& MutableStats() { return stats_; }

  // RGBA pixels of the current framebuffer, rows bottom to top.
  static void ReadPixels(int width, int height, std::vector<uint8_t>& rgba);
  // The GL texture a camera drew into (0 when none by that name).
  unsigned RenderTexture(const std::string& name) const;
  // RGBA pixels of a render texture, rows bottom to top. False when unknown.
  bool ReadRenderTexture(const std::string& name, std::vector<uint8_t>& rgba, int& width, int& height);
  // Makes this renderer the one game code reads texture cameras from (the
  // race's live view), top row first, as pictures are stored.
  void ServeRenderTextures();

 private:
  struct Mesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
  };
  struct Target {
    unsigned fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
  };
  struct Item {
    int mesh;
    int mode;  // shader mode; blended modes sort after opaque ones
    uint32_t layerBit;
    Mat4 model;
    Color color;
    Vec3 centre;
    float radius;   // bounding sphere around centre
    bool mirrored;  // a negative scale turns the winding round
  };
  struct Instance {
    float m[16];
    float c[4];
  };
  struct ParticleInstance {
    float centre[4];  // xyz, size
    float color[4];
  };
  void Collect(World& world);
  void DrawCamera(const Camera& cam, int width, int height, const Environment& env, const CurvedWorld* bend);
  Target& TargetFor(const Camera& cam);
  // Fills the sky's element buffer with its cells for this view (fine
  // where the cloud band is, merged elsewhere); returns the index count.
  int SkyCells(const Mat4& invViewProj, const Vec3& camPos);
  void DrawParticles(const Mat4& viewProj, const Vec3& camPos, const Quat& camRot, const Vec3& ahead, const Vec4& bend,
                     const Environment& env);

  unsigned meshPrograms_[5] = {0, 0, 0, 0, 0};  // one per material
  unsigned skyProgram_ = 0, skyVao_ = 0, skyIbo_ = 0;
  std::vector<uint16_t> skyCells_, skyCellsUploaded_;
  unsigned particleProgram_ = 0, particleVao_ = 0, particleBuffer_ = 0;
  std::vector<ParticleInstance> particles_;
  std::vector<unsigned> instanceBuffers_;  // a ring, so a buffer still read by the GPU is not rewritten
  size_t ringIndex_ = 0;
  std::vector<Mesh> meshes_;
  std::map<std::string, int> meshIndex_;
  // Boxes and wedges in three cuts along z (1, 4, 16): short ones need no
  // cuts, long ones many, for the bend to curve them.
  int boxCuts_[3] = {-1, -1, -1}, wedgeCuts_[3] = {-1, -1, -1};
  std::map<std::string, Target> targets_;
  std::vector<Item> items_;
  std::vector<const Item*> order_;
  std::vector<Instance> instances_;
  std::vector<Camera*> cameras_;
  RenderStats stats_;
  bool ready_ = false;
};

}  // namespace engine
