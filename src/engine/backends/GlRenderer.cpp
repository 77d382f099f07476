/*
 * Draws a world through GL ES 3: each Render walks the object tree once, flattens what it finds
 * into lists of mesh items and particles, then draws those lists once per camera. Init must
 * succeed first, with the context current; it compiles the programs and uploads the meshes that
 * the items later refer to by index. For each camera the items are culled, sorted and drawn as
 * instanced runs, opaque ones first, then the sky, then blended ones, then particles. Uniform
 * locations and the lists filled by the tree walk sit at file scope, while GL objects belong to
 * the renderer. Cameras with a target texture draw into framebuffers kept by name, which can be
 * read back later.
 */
#include "engine/backends/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/anim/ParticleEmitter.h"
#include "engine/backends/GlUtil.h"
#include "engine/render/MeshData.h"
#include "engine/render/RenderTextures.h"

namespace engine {
namespace {

// Shader modes; the blended ones come last so opaque groups draw first.
enum Mode { kLit = 0, kUnlit = 1, kEmissive = 2, kGlass = 3, kShadow = 4 };
// Relies on the order of Mode: a new opaque mode has to go below kGlass, and the shaders' own MODE
// >= 3 test has to move with it.
bool Blended(int mode) { return mode >= kGlass; }

// An unknown or empty material name falls through to lit, so the object still shows up.
int ModeOf(const std::string& material) {
  if (material == "unlit") return kUnlit;
  if (material == "emissive") return kEmissive;
  if (material == "glass") return kGlass;
  if (material == "shadow") return kShadow;
  return kLit;
}

// Built once per material with MODE set (both stages), since llvmpipe runs
// both sides of even a uniform branch. The software renderer is fill-bound,
// so the opaque and glass materials are lit and fogged per vertex: their
// boxes have flat faces and fog changes slowly along a subdivided mesh, and
// per pixel cost a frame 2.5 times as much for a mean difference of 0.08/255.
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aM0;
layout(location = 3) in vec4 aM1;
layout(location = 4) in vec4 aM2;
layout(location = 5) in vec4 aM3;
layout(location = 6) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec3 uCamAhead;   // camera forward, flattened onto the ground
uniform vec4 uBend;       // horizontal bend, vertical bend, horizontal bias, vertical bias
uniform vec3 uSunDir;     // towards the sun
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec2 uFog;        // start, end; end <= start: no fog
out vec4 vColor;
#if MODE == 4
out float vRadius;
out float vFog;
#endif
void main() {
  mat4 m = mat4(aM0, aM1, aM2, aM3);
  vec4 wp = m * vec4(aPos, 1.0);
  vec3 rel = wp.xyz - uCamPos;
  float ahead = dot(rel, uCamAhead);
  float dx = max(ahead - uBend.z, 0.0);
  float dy = max(ahead - uBend.w, 0.0);
  // Sideways along the camera's right, so the bend follows the view.
  vec3 right = vec3(uCamAhead.z, 0.0, -uCamAhead.x);
  wp.xyz += right * (uBend.x * dx * dx * 0.001);
  wp.y += uBend.y * dy * dy * 0.001;
  vec3 c = aColor.rgb;
#if MODE == 0 || MODE == 3
  // Normals under a scale: divide by the squared column lengths (the
  // inverse transpose of rotation times scale).
  vec3 s2 = vec3(dot(aM0.xyz, aM0.xyz), dot(aM1.xyz, aM1.xyz), dot(aM2.xyz, aM2.xyz));
  vec3 n = normalize(mat3(m) * (aNormal / max(s2, vec3(1e-8))));
  c *= uAmbient + uSunColor * max(dot(n, uSunDir), 0.0);
#endif
#if MODE != 2
  float f = uFog.y > uFog.x ? clamp((length(rel) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0) : 0.0;
#if MODE == 4
  vFog = f;
  vRadius = length(aPos) * 2.0;
#else
  c = mix(c, uFogColor, f);
#endif
#endif
  vColor = vec4(c, aColor.a);
  gl_Position = uViewProj * wp;
}
)";

// Opaque modes write an alpha of 1 whatever the item's colour says. A shadow fades from its
// centre: vRadius is twice the distance in the mesh's own units, so at 0.5 from the centre it
// reaches 1 and the alpha is 0.
const char* kMeshFs = R"(
precision mediump float;
in vec4 vColor;
#if MODE == 4
in float vRadius;
in float vFog;
#endif
out vec4 fragColor;
void main() {
  float a = vColor.a;
#if MODE == 4
  a *= (1.0 - smoothstep(0.2, 1.0, vRadius)) * (1.0 - vFog);
#endif
  fragColor = vec4(vColor.rgb, MODE >= 3 ? a : 1.0);
}
)";

// Particles: camera-facing quads around each centre, bent like the world,
// a soft dot fading with the fog.
const char* kParticleVs = R"(#version 300 es
layout(location = 0) in vec4 aCentre;  // xyz, size
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec3 uCamAhead;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
uniform vec4 uBend;
out vec4 vColor;
out vec2 vCorner;
out float vDist;
void main() {
  vec2 c = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) - 0.5;
  vec3 p = aCentre.xyz;
  vec3 rel = p - uCamPos;
  float ahead = dot(rel, uCamAhead);
  float dx = max(ahead - uBend.z, 0.0);
  float dy = max(ahead - uBend.w, 0.0);
  p += vec3(uCamAhead.z, 0.0, -uCamAhead.x) * (uBend.x * dx * dx * 0.001);
  p.y += uBend.y * dy * dy * 0.001;
  p += (uCamRight * c.x + uCamUp * c.y) * aCentre.w;
  vColor = aColor;
  vCorner = c * 2.0;
  vDist = length(rel);
  gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// The corners of the quad lie at a length of about 1.41 in vCorner, but the alpha is already 0 at
// 1, so the dot stays round and doesn't touch the quad's corners. Fog lowers the alpha rather than
// tinting the colour.
const char* kParticleFs = R"(#version 300 es
precision mediump float;
in vec4 vColor;
in vec2 vCorner;
in float vDist;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
  float a = vColor.a * (1.0 - smoothstep(0.3, 1.0, length(vCorner)));
  if (uFog.y > uFog.x) a *= 1.0 - clamp((vDist - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
  fragColor = vec4(vColor.rgb, a);
}
)";

// The sky: a grid over the whole screen at the far plane, so it shades only
// the pixels nothing covers. Its gradient and cloud pattern are worked out
// at the grid's corners and interpolated: per pixel they cost the software
// renderer a quarter of a frame, and they change slowly across a cell (a
// cloud band's period spans several rows).
const char* kSkyVs = R"(#version 300 es
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec4 uCloud;  // rgb, cover
uniform float uSkyTurn;  // radians
uniform ivec2 uGrid;  // columns, rows
out vec3 vColor;
out vec3 vCloud;  // the pattern's two factors and the band's strength
void main() {
  // Drawn indexed over the grid's corners, row by row, so each corner is
  // worked out once rather than once for each of its six triangles.
  ivec2 corner = ivec2(gl_VertexID % (uGrid.x + 1), gl_VertexID / (uGrid.x + 1));
  vec2 p = vec2(corner) / vec2(uGrid) * 2.0 - 1.0;
  vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
  vec3 d = normalize(far.xyz / far.w - uCamPos);
  float h = d.y;
  vColor = h >= 0.0 ? mix(uHorizon, uTop, smoothstep(0.0, 0.7, h)) : mix(uHorizon, uGround, smoothstep(0.0, 0.2, -h));
  // Puffs of cloud in a band around the horizon, by direction, turned with
  // the sky. The band reaches below the true horizon: the bent world drops
  // away in the distance and shows sky there.
  float a = atan(d.x, d.z) + uSkyTurn;
  float band = smoothstep(-0.2, -0.1, h) * (1.0 - smoothstep(0.15, 0.3, h));
  vCloud = vec3(0.5 + 0.5 * sin(a * 8.0 + 2.0 * sin(h * 25.0)), 0.5 + 0.5 * sin(h * 45.0 + 3.0 * sin(a * 4.0)),
                band * 1.6 * uCloud.a);
  gl_Position = vec4(p, 1.0, 1.0);  // the far plane: drawn where the depth is still clear
}
)";

// The product must pass 0.55 before any cloud shows. The band's strength is at most 1.6 times the
// cover, so a cover below about 0.34 (0.55 / 1.6) leaves the sky clear.
const char* kSkyFs = R"(#version 300 es
precision mediump float;
in vec3 vColor;
in vec3 vCloud;
uniform highp vec4 uCloud;  // shared with the vertex stage, so of its precision
out vec4 fragColor;
void main() {
  // The factors are multiplied here, not at the corners: the edges of the
  // puffs stay where they were worked out per pixel.
  float cover = smoothstep(0.55, 0.75, vCloud.x * vCloud.y * vCloud.z);
  fragColor = vec4(mix(vColor, uCloud.rgb, 0.85 * cover), 1.0);
}
)";
// Cells of 32 x 9 pixels at 1280 x 720 (a band's period spans 14 rows); the
// triangles cost far less than the per-pixel work did, and away from the
// cloud band they merge (SkyCells).
constexpr int kSkyColumns = 40, kSkyRows = 80;

// Init fills this with a braced list by position, so the order of the fields must match the order
// of the names there.
struct MeshUniforms {
  GLint viewProj, camPos, camAhead, bend, sunDir, sunColor, ambient, fogColor, fog;
};
// The number of values in Mode: Init compiles one program for each number below it and passes that
// number to the shader as MODE.
constexpr int kModes = 5;
// Indexed by mode. A uniform that a variant doesn't use has location -1, and GL ignores uploads to
// -1, so the same upload code serves each variant.
MeshUniforms gU[kModes];
GLint gSkyInv, gSkyCam, gSkyTop, gSkyHorizon, gSkyGround, gSkyCloud, gSkyTurn, gSkyGrid;
// Filled by position in Init as well, so keep the fields in the order of the list there.
struct ParticleUniforms {
  GLint viewProj, camPos, camAhead, camRight, camUp, bend, fog;
};
ParticleUniforms gP;
// Filled by Gather rather than passed through it. The pointers belong to the world and are meant
// for the Collect that gathered them.
std::vector<ParticleEmitter*> gEmitters;

// Walks depth first, a parent before its children, and appends to the lists without clearing them;
// Collect does that beforehand.
void Gather(GameObject* o, std::vector<MeshRenderer*>& meshes, std::vector<Camera*>& cams, Environment*& env,
            CurvedWorld*& bend) {
  // An inactive object cuts off its whole subtree, whereas a disabled component below is skipped
  // on its own.
  if (!o->activeInHierarchy()) return;
  for (Component* c : o->Components()) {
    if (!c->enabled()) continue;
    if (auto* m = dynamic_cast<MeshRenderer*>(c))
      meshes.push_back(m);
    else if (auto* pe = dynamic_cast<ParticleEmitter*>(c))
      gEmitters.push_back(pe);
    else if (auto* cam = dynamic_cast<Camera*>(c))
      cams.push_back(cam);
    else if (auto* e = dynamic_cast<Environment*>(c)) {
      // The first enabled one in tree order wins, and later ones are ignored.
      if (!env) env = e;
    } else if (auto* b = dynamic_cast<CurvedWorld*>(c)) {
      // The same rule as for the environment: the first one found bends the whole world.
      if (!bend) bend = b;
    }
  }
  for (Transform* t : o->transform().children()) Gather(t->gameObject(), meshes, cams, env, bend);
}

// Kept between frames so its capacity is reused. Like the two pointers below, it is shared by all
// renderers in the process and refilled by Collect.
std::vector<MeshRenderer*> gMeshScratch;
Environment* gEnv = nullptr;
CurvedWorld* gBend = nullptr;

}  // namespace

GlRenderer::GlRenderer() = default;

// GL names can only be deleted with their context current, so the renderer has to go before its
// context does.
GlRenderer::~GlRenderer() {
  if (!ready_) return;
  for (Mesh& m : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [_, t] : targets_) {
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteTextures(1, &t.color);
    glDeleteRenderbuffers(1, &t.depth);
  }
  glDeleteBuffers(static_cast<GLsizei>(instanceBuffers_.size()), instanceBuffers_.data());
  glDeleteVertexArrays(1, &skyVao_);
  glDeleteBuffers(1, &skyIbo_);
  for (unsigned p : meshPrograms_) glDeleteProgram(p);
  glDeleteProgram(particleProgram_);
  glDeleteVertexArrays(1, &particleVao_);
  glDeleteBuffers(1, &particleBuffer_);
  glDeleteProgram(skyProgram_);
}

// On failure it returns false and ready_ stays false, which turns Render into a no-op that only
// resets the statistics.
bool GlRenderer::Init(std::string* error) {
  for (int mode = 0; mode < kModes; ++mode) {
    const std::string head = "#version 300 es\n#define MODE " + std::to_string(mode) + "\n";
    const std::string vs = head + kMeshVs, fs = head + kMeshFs;
    meshPrograms_[mode] = gl::Program(vs.c_str(), fs.c_str(), error);
    if (!meshPrograms_[mode]) return false;
    // Looks the name up in the program just linked for this mode; the locations of one variant
    // need not hold for another.
    auto U = [&](const char* n) { return glGetUniformLocation(meshPrograms_[mode], n); };
    gU[mode] = {U("uViewProj"), U("uCamPos"),  U("uCamAhead"), U("uBend"), U("uSunDir"),
                U("uSunColor"), U("uAmbient"), U("uFogColor"), U("uFog")};
  }
  skyProgram_ = gl::Program(kSkyVs, kSkyFs, error);
  if (!skyProgram_) return false;
  particleProgram_ = gl::Program(kParticleVs, kParticleFs, error);
  if (!particleProgram_) return false;
  {
    auto U = [&](const char* n) { return glGetUniformLocation(particleProgram_, n); };
    gP = {U("uViewProj"), U("uCamPos"), U("uCamAhead"), U("uCamRight"), U("uCamUp"), U("uBend"), U("uFog")};
  }
  glGenVertexArrays(1, &particleVao_);
  glGenBuffers(1, &particleBuffer_);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), nullptr);
  // Advances once per particle, not per vertex. The four corners of the quad come from
  // gl_VertexID, so there is no corner buffer.
  glVertexAttribDivisor(0, 1);
  glEnableVertexAttribArray(1);
  // The vertex array remembers the buffer name, so DrawParticles may reallocate that buffer's
  // storage each time without setting these pointers again.
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                        reinterpret_cast<void*>(offsetof(ParticleInstance, color)));
  glVertexAttribDivisor(1, 1);
  glBindVertexArray(0);
  gSkyInv = glGetUniformLocation(skyProgram_, "uInvViewProj");
  gSkyCam = glGetUniformLocation(skyProgram_, "uCamPos");
  gSkyTop = glGetUniformLocation(skyProgram_, "uTop");
  gSkyHorizon = glGetUniformLocation(skyProgram_, "uHorizon");
  gSkyGround = glGetUniformLocation(skyProgram_, "uGround");
  gSkyCloud = glGetUniformLocation(skyProgram_, "uCloud");
  gSkyTurn = glGetUniformLocation(skyProgram_, "uSkyTurn");
  gSkyGrid = glGetUniformLocation(skyProgram_, "uGrid");
  glGenVertexArrays(1, &skyVao_);
  glGenBuffers(1, &skyIbo_);

  // A cut count of 0 stands for the plain mesh, found by name through meshIndex_. The others are
  // extra versions of the box and the wedge, picked by length in Collect.
  std::vector<std::pair<std::string, int>> variants;
  for (const std::string& name : MeshBuilder::Names()) variants.push_back({name, 0});
  for (int cuts : {1, 4, 16}) {
    variants.push_back({"box", cuts});
    variants.push_back({"wedge", cuts});
  }
  for (const auto& [name, cuts] : variants) {
    MeshData d = MeshBuilder::Build(name, cuts);
    Mesh m;
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(MeshVertex)), d.vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glGenBuffers(1, &m.ibo);
    // This binding is stored in the vertex array, so it must happen while m.vao is bound; the draw
    // then finds its indices through the vertex array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    // The indices are 16 bits wide, which the GL_UNSIGNED_SHORT of the draw call has to match.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * sizeof(uint16_t)),
                 d.indices.data(), GL_STATIC_DRAW);
    // The model matrix takes locations 2 to 5 and the colour 6, each advancing once per instance.
    // Their pointers are set at draw time, because the offset changes with every run.
    for (GLuint a = 2; a <= 6; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    m.indexCount = static_cast<int>(d.indices.size());
    // Taken before the push_back below, so it is the position the mesh is about to get.
    const int index = static_cast<int>(meshes_.size());
    if (cuts == 0)
      meshIndex_[name] = index;
    else
      (name == "box" ? boxCuts_ : wedgeCuts_)[cuts == 1 ? 0 : cuts == 4 ? 1 : 2] = index;
    meshes_.push_back(m);
  }
  glBindVertexArray(0);
  // DrawCamera takes these in turn, so a buffer is refilled only after the two others have been
  // used.
  instanceBuffers_.resize(3);
  glGenBuffers(3, instanceBuffers_.data());
  // GL keeps an error until it is asked for, so this one check covers all the calls above, and
  // also an error left over from before Init.
  const GLenum err = glGetError();
  if (err != GL_NO_ERROR) {
    if (error) *error = "GL error " + std::to_string(err) + " while uploading meshes";
    return false;
  }
  ready_ = true;
  return true;
}

// Turns the tree into flat lists that don't depend on a camera. Culling by layer and view comes
// later, in DrawCamera, so several cameras share one walk.
void GlRenderer::Collect(World& world) {
  gMeshScratch.clear();
  gEmitters.clear();
  cameras_.clear();
  gEnv = nullptr;
  gBend = nullptr;
  for (GameObject* root : world.Roots()) Gather(root, gMeshScratch, cameras_, gEnv, gBend);
  items_.clear();
  items_.reserve(gMeshScratch.size());
  for (MeshRenderer* r : gMeshScratch) {
    auto it = meshIndex_.find(r->mesh);
    if (it == meshIndex_.end()) continue;  // unknown meshes draw nothing rather than a wrong shape
    // The offset is applied in the object's own space and the size after it, so the size scales
    // the mesh but not the offset.
    const Mat4& w = r->transform().localToWorldMatrix();
    Mat4 model = glm::scale(glm::translate(w, r->offset), r->size);
    int mesh = it->second;
    if (r->mesh == "box" || r->mesh == "wedge") {
      // About one cut per 2 units of the world length along z.
      const float zLen = std::fabs(model[0].z) + std::fabs(model[1].z) + std::fabs(model[2].z);
      // A box 10 units long gets level 1, the mesh built with 4 cuts; one of 40 units gets level
      // 2, with 16. The bend moves vertices only, so a long mesh needs enough of them to follow
      // the curve.
      const int level = zLen <= 3.0f ? 0 : zLen <= 12.0f ? 1 : 2;
      mesh = (r->mesh == "box" ? boxCuts_ : wedgeCuts_)[level];
    }
    // Every mesh fits the unit cube: half its diagonal bounds it.
    const float radius =
        0.5f * std::sqrt(glm::dot(Vec3(model[0]), Vec3(model[0])) + glm::dot(Vec3(model[1]), Vec3(model[1])) +
                         glm::dot(Vec3(model[2]), Vec3(model[2])));
    // The mask keeps the shift within 32 bits. The radius comes from the scaled axes: lengths of
    // 2, 2 and 1 give 0.5 * sqrt(4 + 4 + 1) = 1.5. A negative determinant means the model mirrors
    // the mesh, which reverses its winding, so DrawCamera must flip the front face for it.
    items_.push_back({mesh, ModeOf(r->material), 1u << (r->gameObject()->layer & 31), model, r->color, Vec3(model[3]),
                      radius, glm::determinant(glm::mat3(model)) < 0.0f});
  }
  // All emitters' particles end up in one array in world space, so a camera draws them with a
  // single call.
  particles_.clear();
  for (ParticleEmitter* e : gEmitters)
    for (const Particle& p : e->Particles()) {
      const Vec3 w = e->WorldPosition(p);
      particles_.push_back({{w.x, w.y, w.z, p.size}, {p.color.x, p.color.y, p.color.z, p.color.w}});
    }
}

// Makes the named target, or gives an existing one new storage when the camera's size has changed;
// its old picture is lost then. It may leave the target's framebuffer bound, so the caller binds
// what it needs afterwards.
GlRenderer::Target& GlRenderer::TargetFor(const Camera& cam) {
  Target& t = targets_[cam.targetTexture];
  // A size of zero or less becomes 1, since an attachment without pixels can't be drawn to.
  const int w = std::max(1, cam.targetWidth), h = std::max(1, cam.targetHeight);
  if (t.fbo && t.width == w && t.height == h) return t;
  // The names are made once and kept across size changes, so a texture name handed out by
  // RenderTexture stays the same.
  if (!t.fbo) {
    glGenFramebuffers(1, &t.fbo);
    glGenTextures(1, &t.color);
    glGenRenderbuffers(1, &t.depth);
  }
  t.width = w;
  t.height = h;
  glBindTexture(GL_TEXTURE_2D, t.color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  return t;
}

// Whatever framebuffer is bound on entry counts as the screen, and it is bound again on return.
void GlRenderer::Render(World& world, int width, int height) {
  stats_ = RenderStats{};
  if (!ready_) return;
  Collect(world);
  // Stands in when the world has no enabled Environment, so drawing always has sky, sun and fog
  // values.
  static const Environment kDefaultEnv;
  const Environment& env = gEnv ? *gEnv : kDefaultEnv;
  // A stable sort keeps cameras of equal depth in tree order, so which one draws on top doesn't
  // change from frame to frame.
  std::stable_sort(cameras_.begin(), cameras_.end(), [](const Camera* a, const Camera* b) {
    // Texture cameras first, so the screen may show what they drew.
    const bool ta = !a->targetTexture.empty(), tb = !b->targetTexture.empty();
    if (ta != tb) return ta;
    return a->depth < b->depth;
  });
  // The screen need not be framebuffer 0. It has to be read before the loop, because TargetFor and
  // the texture cameras change the binding.
  GLint screenFbo = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screenFbo);
  bool screenDrawn = false;
  for (Camera* cam : cameras_) {
    if (cam->targetTexture.empty()) {
      glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screenFbo));
      DrawCamera(*cam, width, height, env, gBend);
      screenDrawn = true;
    } else {
      Target& t = TargetFor(*cam);
      glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
      // Uses the target's own size, not the camera's fields, because TargetFor may have raised it
      // to 1.
      DrawCamera(*cam, t.width, t.height, env, gBend);
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screenFbo));
  // With no camera for the screen, the last picture would stay, so clear it to the horizon colour.
  // DrawCamera ends with depth writes on, which this clear needs to reach the depth buffer.
  if (!screenDrawn) {
    glViewport(0, 0, width, height);
    glClearColor(env.skyHorizon.x, env.skyHorizon.y, env.skyHorizon.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
}

// Draws the collected lists into the bound framebuffer. It sets the state it needs at the start,
// and ends with blending and culling off and depth writes on.
void GlRenderer::DrawCamera(const Camera& cam, int width, int height, const Environment& env, const CurvedWorld* bend) {
  glViewport(0, 0, width, height);
  const Transform& ct = cam.transform();
  const Vec3 camPos = ct.position();
  const Quat camRot = ct.rotation();
  // The world is left-handed (z forward); GL's view space looks down -z.
  const Mat4 camWorld = glm::translate(Mat4(1.0f), camPos) * glm::mat4_cast(camRot);
  // The inverse brings the world into camera space, and the scale then flips z so that points in
  // front get the negative z that glm::perspective expects.
  const Mat4 view = glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(camWorld);
  const float aspect = height > 0 ? static_cast<float>(width) / height : 1.0f;
  const Mat4 proj = glm::perspective(glm::radians(cam.VerticalFieldOfView(aspect)), aspect, cam.nearClip, cam.farClip);
  const Mat4 viewProj = proj * view;
  Vec3 fwd = camRot * kVecForward;
  Vec3 ahead{fwd.x, 0.0f, fwd.z};
  // A camera looking straight up or down has almost no ground direction, and normalizing that
  // would divide by nearly zero, so the world's forward is used.
  ahead = glm::length(ahead) > 1e-4f ? glm::normalize(ahead) : kVecForward;

  // glClear leaves the depth buffer alone while depth writes are off, so this has to come first.
  glDepthMask(GL_TRUE);
  // Without clearSky the colour stays, so this camera draws over what is already in the
  // framebuffer.
  glClear(cam.clearSky ? (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT) : GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  // The sky is drawn at depth 1, the same value the buffer is cleared to; with GL_LESS it would
  // fail everywhere.
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  // The sky goes after the opaque meshes, at the far plane, so it only
  // shades the pixels nothing covers.
  bool skyDone = !cam.clearSky;
  // Draws at most once per camera, however often it is called. It leaves its own program and
  // vertex array bound, and culling, blending and depth writes off, so whoever draws next must set
  // those again.
  auto drawSky = [&]() {
    if (skyDone) return;
    skyDone = true;
    const Vec3 ground = Vec3(env.skyHorizon) * 0.85f;
    glUseProgram(skyProgram_);
    const Mat4 inv = glm::inverse(viewProj);
    glUniformMatrix4fv(gSkyInv, 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(gSkyCam, 1, glm::value_ptr(camPos));
    glUniform3fv(gSkyTop, 1, glm::value_ptr(Vec3(env.skyTop)));
    glUniform3fv(gSkyHorizon, 1, glm::value_ptr(Vec3(env.skyHorizon)));
    glUniform3fv(gSkyGround, 1, glm::value_ptr(ground));
    glUniform4f(gSkyCloud, env.cloudColor.x, env.cloudColor.y, env.cloudColor.z, std::clamp(env.clouds, 0.0f, 1.0f));
    glUniform1f(gSkyTurn, glm::radians(env.skyRotation));
    glUniform2i(gSkyGrid, kSkyColumns, kSkyRows);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glBindVertexArray(skyVao_);
    // skyVao_ must be bound by now, because SkyCells binds the index buffer into the current
    // vertex array.
    const int count = SkyCells(inv, camPos);
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, nullptr);
    ++stats_.drawCalls;
  };

  // Zeros leave the world flat. A vertical bend of -2 with no bias lowers a point 100 units ahead
  // by 20: -2 * 100 * 100 * 0.001.
  const Vec4 b =
      bend ? Vec4(bend->horizontalBend, bend->verticalBend, bend->horizontalBias, bend->verticalBias) : Vec4(0.0f);
  // Order: opaque by (mode, mesh), then blended far to near.
  order_.clear();
  const uint32_t mask = static_cast<uint32_t>(cam.cullingMask);
  // Frustum planes (a, b, c, d with inside >= 0) from the view-projection.
  Vec4 planes[6];
  // glm stores columns, so the transpose makes t[k] a row of the matrix. A point is in view when
  // -w <= x <= w, which gives the planes w + x >= 0 and w - x >= 0, and likewise for y and z.
  const Mat4 t = glm::transpose(viewProj);
  for (int k = 0; k < 3; ++k) {
    planes[2 * k] = t[3] + t[k];
    planes[2 * k + 1] = t[3] - t[k];
  }
  // With normals of unit length the plane test gives a true distance, which can be compared with a
  // radius.
  for (Vec4& p : planes) p /= glm::length(Vec3(p));
  const Vec3 right{ahead.z, 0.0f, -ahead.x};
  for (const Item& it : items_) {
    // Items on layers this camera doesn't show are skipped without counting as culled.
    if (!(it.layerBit & mask)) continue;
    // The bend moves what is drawn: test the sphere where it appears, grown
    // by how much the bend changes across it.
    Vec3 c = it.centre;
    float r = it.radius;
    // The same formula as in the vertex shaders; if the two drift apart, meshes vanish while still
    // in view.
    const float d = glm::dot(c - camPos, ahead);
    const float dx = std::max(d - b.z, 0.0f), dy = std::max(d - b.w, 0.0f);
    c += right * (b.x * dx * dx * 0.001f) + kVecUp * (b.y * dy * dy * 0.001f);
    // Across the sphere the square grows from dx * dx to at most (dx + r) squared, a difference of
    // 2 * dx * r + r * r. With a bend of 2, dx = 100 and r = 1, the radius grows by 2 * 201 *
    // 0.001 = 0.402.
    r += (std::fabs(b.x) * (2.0f * dx * r + r * r) + std::fabs(b.y) * (2.0f * dy * r + r * r)) * 0.001f;
    bool inside = true;
    // The sphere is dropped once it lies wholly behind one plane. One near a corner of the view
    // may pass all six and still be off screen, which costs a draw but loses nothing.
    for (const Vec4& p : planes)
      if (glm::dot(Vec3(p), c) + p.w < -r) {
        inside = false;
        break;
      }
    if (inside)
      order_.push_back(&it);
    else
      ++stats_.culled;
  }
  std::sort(order_.begin(), order_.end(), [&](const Item* a, const Item* b) {
    const bool ba = Blended(a->mode), bb = Blended(b->mode);
    if (ba != bb) return bb;
    // Blended items go by distance alone, because blending is right only from back to front. Glass
    // and shadows may therefore alternate, which splits them into more runs.
    if (ba) {
      const float da = glm::dot(a->centre - camPos, a->centre - camPos);
      const float db = glm::dot(b->centre - camPos, b->centre - camPos);
      return da > db;
    }
    if (a->mode != b->mode) return a->mode < b->mode;
    if (a->mesh != b->mesh) return a->mesh < b->mesh;
    // Mirrored items are kept together because the front face is set once per run.
    if (a->mirrored != b->mirrored) return b->mirrored;
    // Near first inside a batch, so hidden pixels fail the depth test early.
    return glm::dot(a->centre - camPos, a->centre - camPos) < glm::dot(b->centre - camPos, b->centre - camPos);
  });
  // Nothing is left to draw here, but the sky and the particles still are. The sky turns depth
  // writes off, so they are turned on again.
  if (order_.empty()) {
    drawSky();
    glDepthMask(GL_TRUE);
    DrawParticles(viewProj, camPos, camRot, ahead, b, env);
    return;
  }
  // Filled in the sorted order, so the items i to j - 1 of a run lie side by side in the buffer.
  instances_.resize(order_.size());
  for (size_t i = 0; i < order_.size(); ++i) {
    std::memcpy(instances_[i].m, glm::value_ptr(order_[i]->model), sizeof(float) * 16);
    std::memcpy(instances_[i].c, glm::value_ptr(order_[i]->color), sizeof(float) * 4);
  }
  // Each camera that has meshes to draw takes the next buffer, so its upload is less likely to
  // wait for a draw still reading the last one.
  const GLuint ibuf = instanceBuffers_[ringIndex_];
  ringIndex_ = (ringIndex_ + 1) % instanceBuffers_.size();
  glBindBuffer(GL_ARRAY_BUFFER, ibuf);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)), instances_.data(),
               GL_STREAM_DRAW);

  // Meshes wind their triangles round the outward normal; the z flip of the
  // view turns that clockwise on screen.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  // Negated because sunDirection is the way the light travels. The tiny offset keeps a direction
  // of zero from being normalized to NaN.
  const Vec3 toSun = -glm::normalize(env.sunDirection + Vec3(1e-6f));
  // The frame's uniforms go to each material's program when it is first used.
  auto useMode = [&](int mode) {
    const MeshUniforms& u = gU[mode];
    glUseProgram(meshPrograms_[mode]);
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(u.camPos, 1, glm::value_ptr(camPos));
    glUniform3fv(u.camAhead, 1, glm::value_ptr(ahead));
    glUniform4fv(u.bend, 1, glm::value_ptr(b));
    glUniform3fv(u.sunDir, 1, glm::value_ptr(toSun));
    glUniform3fv(u.sunColor, 1, glm::value_ptr(Vec3(env.sunColor)));
    glUniform3fv(u.ambient, 1, glm::value_ptr(Vec3(env.ambientColor)));
    glUniform3fv(u.fogColor, 1, glm::value_ptr(Vec3(env.fogColor)));
    // With fog off both values are 0, which the shader reads as no fog because the end isn't
    // beyond the start.
    glUniform2f(u.fog, env.fog ? env.fogStart : 0.0f, env.fog ? env.fogEnd : 0.0f);
  };

  // -1 matches no mode or mesh, so the first run sets up everything.
  int curMode = -1, curMesh = -1;
  size_t i = 0;
  while (i < order_.size()) {
    const Item* first = order_[i];
    size_t j = i + 1;
    // A run of equal (mode, mesh) is one instanced draw.
    while (j < order_.size() && order_[j]->mode == first->mode && order_[j]->mesh == first->mesh &&
           order_[j]->mirrored == first->mirrored)
      ++j;
    // Set for each run, since a mirrored run may follow a plain one of the same mode and mesh,
    // where nothing else is set again.
    glFrontFace(first->mirrored ? GL_CCW : GL_CW);
    // The first blended run is where the sky belongs: glass and shadows must blend over it, and
    // they write no depth that would keep a later sky from painting over them.
    if (Blended(first->mode) && !skyDone) {
      drawSky();
      glEnable(GL_CULL_FACE);
      // The sky bound its own program and vertex array, so both must be bound again even if this
      // run uses the same mesh as the last.
      curMode = curMesh = -1;
    }
    if (first->mode != curMode) {
      curMode = first->mode;
      useMode(curMode);
      // Not switched back inside the loop, because the sort puts no opaque run after a blended
      // one.
      if (Blended(curMode)) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
      }
      if (curMode == kShadow) {
        // Negative values pull the shadow's depth towards the viewer, so it wins against the
        // surface it lies on instead of flickering.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -4.0f);
      } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
      }
      ++stats_.stateChanges;
    }
    const Mesh& m = meshes_[static_cast<size_t>(first->mesh)];
    if (first->mesh != curMesh) {
      curMesh = first->mesh;
      glBindVertexArray(m.vao);
      ++stats_.stateChanges;
    }
    // glVertexAttribPointer takes the buffer bound at the time of the call, so the binding has to
    // come before the pointers.
    glBindBuffer(GL_ARRAY_BUFFER, ibuf);
    // GL ES 3.0 has no draw call with a first instance, so the start of the run goes into the
    // pointers instead: a run from i = 3 begins 3 * sizeof(Instance) bytes in.
    const size_t base = i * sizeof(Instance);
    for (GLuint c = 0; c < 4; ++c)
      glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<void*>(base + c * 4 * sizeof(float)));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, c)));
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(j - i));
    ++stats_.drawCalls;
    stats_.instances += static_cast<int>(j - i);
    i = j;
  }
  // Draws the sky when there was no blended run; otherwise it has been drawn already and this does
  // nothing.
  drawSky();
  glBindVertexArray(0);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthMask(GL_TRUE);
  DrawParticles(viewProj, camPos, camRot, ahead, b, env);
}

// Fills the index buffer for the sky's grid and returns how many indices to draw. Only indices
// change: the vertex shader works out the corners from gl_VertexID, so merged cells simply skip
// the corners between.
int GlRenderer::SkyCells(const Mat4& invViewProj, const Vec3& camPos) {
  // Which rows of corners the cloud band (and the quick change of colour at
  // the horizon) reaches: a corner's view ray, as the vertex shader works it
  // out, between the band's heights, with a margin.
  constexpr int kStride = kSkyColumns + 1;
  bool inBand[kSkyRows + 1];
  for (int y = 0; y <= kSkyRows; ++y) {
    inBand[y] = false;
    // One corner inside the band is enough to mark the row, so the search stops there. With a
    // rolled camera the band may cross only part of a row, which is why the whole row is looked
    // at.
    for (int x = 0; x <= kSkyColumns && !inBand[y]; ++x) {
      // The corner's place on screen from -1 to 1, as in the shader: column 20 of 40 and row 40 of
      // 80 give (0, 0), the middle.
      const Vec2 p = Vec2(x, y) / Vec2(kSkyColumns, kSkyRows) * 2.0f - 1.0f;
      const Vec4 far = invViewProj * Vec4(p, 1.0f, 1.0f);
      const float h = glm::normalize(Vec3(far) / far.w - camPos).y;
      // The shader's band runs from -0.2 to 0.3; the 0.02 on either side is the margin. Change
      // both places together.
      inBand[y] = h > -0.22f && h < 0.32f;
    }
  }
  // Rows the band touches keep the fine cells; elsewhere the sky is only its
  // smooth gradient (or the flat ground colour), so 8 x 8 cells merge into one
  // (at most 3/255 away from the fine grid). The software renderer pays for
  // every triangle: the merge takes a tenth off the 3D pass of a run.
  constexpr int kMerge = 8;
  std::vector<uint16_t>& cells = skyCells_;
  cells.clear();
  const auto quad = [&](int x0, int y0, int x1, int y1) {
    // The stride must equal the shader's uGrid.x + 1. The largest index is 80 * 41 + 40 = 3320,
    // well within 16 bits.
    const auto at = [&](int x, int y) { return static_cast<uint16_t>(y * kStride + x); };
    for (uint16_t k : {at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y0), at(x1, y1), at(x0, y1)}) cells.push_back(k);
  };
  // A row of cells may merge only if the corners below and above it are both clear. If corner row
  // 20 is the first in the band, cell rows 0 to 18 merge as 8, 8 and 3, and row 19 stays fine.
  for (int y = 0; y < kSkyRows;) {
    int span = 0;
    while (span < kMerge && y + span < kSkyRows && !inBand[y + span] && !inBand[y + span + 1]) ++span;
    if (span == 0) {
      for (int x = 0; x < kSkyColumns; ++x) quad(x, y, x + 1, y + 1);
      ++y;
    } else {
      // A full span turns 8 * 40 = 320 cells into 5.
      for (int x = 0; x < kSkyColumns; x += kMerge) quad(x, y, std::min(x + kMerge, kSkyColumns), y + span);
      y += span;
    }
  }
  // The element buffer is the vertex array's: upload only when the cells change.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIbo_);
  // A still camera gives the same cells each frame and skips the upload. The first call does
  // upload, since cells is never empty while the remembered list still is.
  if (cells != skyCellsUploaded_) {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(cells.size() * sizeof(uint16_t)), cells.data(),
                 GL_STREAM_DRAW);
    skyCellsUploaded_ = cells;
  }
  return static_cast<int>(cells.size());
}

// Draws after all else, tested against depth but not writing it, so meshes hide particles while
// particles don't cut each other out. They aren't sorted by distance. Both callers leave the depth
// test on and culling off.
void GlRenderer::DrawParticles(const Mat4& viewProj, const Vec3& camPos, const Quat& camRot, const Vec3& ahead,
                               const Vec4& bend, const Environment& env) {
  if (particles_.empty()) return;
  // Each camera gets its own copy of the buffer contents: the data is the
  // same, and reallocating keeps the GPU from waiting on the last draw.
  glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particles_.size() * sizeof(ParticleInstance)),
               particles_.data(), GL_STREAM_DRAW);
  glUseProgram(particleProgram_);
  glUniformMatrix4fv(gP.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3fv(gP.camPos, 1, glm::value_ptr(camPos));
  glUniform3fv(gP.camAhead, 1, glm::value_ptr(ahead));
  // The camera's own axes span each quad, so it faces the view even when the camera is tilted or
  // rolled.
  glUniform3fv(gP.camRight, 1, glm::value_ptr(camRot * kVecRight));
  glUniform3fv(gP.camUp, 1, glm::value_ptr(camRot * kVecUp));
  glUniform4fv(gP.bend, 1, glm::value_ptr(bend));
  glUniform2f(gP.fog, env.fog ? env.fogStart : 0.0f, env.fog ? env.fogEnd : 0.0f);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glBindVertexArray(particleVao_);
  // Four vertices form a strip of two triangles, and the shader derives their corners from the low
  // two bits of gl_VertexID.
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(particles_.size()));
  ++stats_.drawCalls;
  stats_.instances += static_cast<int>(particles_.size());
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  // The next camera's depth clear depends on this.
  glDepthMask(GL_TRUE);
}

// Reads the bound framebuffer, bottom row first, and waits until the GPU has finished drawing it.
// The cast makes the size be worked out in size_t, so a large picture doesn't overflow int.
void GlRenderer::ReadPixels(int width, int height, std::vector<uint8_t>& rgba) {
  rgba.resize(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

// Returns 0, GL's name for no texture, until a camera has drawn to that name.
unsigned GlRenderer::RenderTexture(const std::string& name) const {
  auto it = targets_.find(name);
  return it == targets_.end() ? 0u : it->second.color;
}

// Binds the target only for the read and then puts the caller's framebuffer back. For an unknown
// name it returns false and leaves the outputs as they were.
bool GlRenderer::ReadRenderTexture(const std::string& name, std::vector<uint8_t>& rgba, int& width, int& height) {
  auto it = targets_.find(name);
  if (it == targets_.end()) return false;
  GLint prev = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev);
  glBindFramebuffer(GL_FRAMEBUFFER, it->second.fbo);
  width = it->second.width;
  height = it->second.height;
  ReadPixels(width, height, rgba);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prev));
  return true;
}

// Registers a reader that gives the rows top first, the reverse of GL's order. The callback holds
// this renderer's pointer and makes GL calls, so it needs the renderer alive and the context
// current when it runs.
void GlRenderer::ServeRenderTextures() {
  RenderTextures::SetReader([this](const std::string& name, std::vector<uint8_t>& rgba, int& w, int& h) {
    if (!ReadRenderTexture(name, rgba, w, h)) return false;
    const size_t row = static_cast<size_t>(w) * 4;
    // Swaps rows from both ends towards the middle, in place. With a height of 5, rows 0 and 4 and
    // rows 1 and 3 trade places, and row 2 stays.
    for (int y = 0; y < h / 2; ++y)
      std::swap_ranges(rgba.begin() + static_cast<long>(y * row), rgba.begin() + static_cast<long>((y + 1) * row),
                       rgba.begin() + static_cast<long>((h - 1 - y) * row));
    return true;
  });
}

}  // namespace engine
