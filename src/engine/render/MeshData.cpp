#include "engine/render/MeshData.h"

#include <cmath>
#include <utility>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

// A quad grid from corner o spanning u (cut nu times) and v (cut nv times).
void Grid(MeshData& m, Vec3 o, Vec3 u, Vec3 v, int nu, int nv, Vec3 normal) {
  const auto base = static_cast<uint16_t>(m.vertices.size());
  for (int j = 0; j <= nv; ++j)
    for (int i = 0; i <= nu; ++i)
      m.vertices.push_back({o + u * (static_cast<float>(i) / nu) + v * (static_cast<float>(j) / nv), normal});
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      const auto a = static_cast<uint16_t>(base + j * (nu + 1) + i);
      const auto b = static_cast<uint16_t>(a + 1), c = static_cast<uint16_t>(a + nu + 1),
                 d = static_cast<uint16_t>(c + 1);
      m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
    }
}

MeshData Box(int nz) {
  MeshData m;
  const float h = 0.5f;
  Grid(m, {-h, h, -h}, {1, 0, 0}, {0, 0, 1}, 1, nz, {0, 1, 0});    // top
  Grid(m, {-h, -h, -h}, {1, 0, 0}, {0, 0, 1}, 1, nz, {0, -1, 0});  // bottom
  Grid(m, {h, -h, -h}, {0, 1, 0}, {0, 0, 1}, 1, nz, {1, 0, 0});    // right
  Grid(m, {-h, -h, -h}, {0, 1, 0}, {0, 0, 1}, 1, nz, {-1, 0, 0});  // left
  Grid(m, {-h, -h, -h}, {1, 0, 0}, {0, 1, 0}, 1, 1, {0, 0, -1});   // front (faces the runner)
  Grid(m, {-h, -h, h}, {1, 0, 0}, {0, 1, 0}, 1, 1, {0, 0, 1});     // back
  return m;
}

// A ramp: full height at +z, nothing at -z; its slope faces -z and up.
MeshData Wedge(int nz) {
  MeshData m;
  const float h = 0.5f;
  const Vec3 slopeN = glm::normalize(Vec3{0.0f, 1.0f, -1.0f});
  Grid(m, {-h, -h, -h}, {1, 0, 0}, {0, 1, 1}, 1, nz, slopeN);
  Grid(m, {-h, -h, -h}, {1, 0, 0}, {0, 0, 1}, 1, nz, {0, -1, 0});
  Grid(m, {-h, -h, h}, {1, 0, 0}, {0, 1, 0}, 1, 1, {0, 0, 1});
  for (float side : {-h, h}) {  // the two triangles, fanned along z
    const auto base = static_cast<uint16_t>(m.vertices.size());
    const Vec3 n{side < 0 ? -1.0f : 1.0f, 0.0f, 0.0f};
    for (int k = 0; k <= nz; ++k) {
      const float z = -h + static_cast<float>(k) / nz;
      m.vertices.push_back({{side, -h, z}, n});
      m.vertices.push_back({{side, z, z}, n});
    }
    for (int k = 0; k < nz; ++k) {
      const auto a = static_cast<uint16_t>(base + 2 * k);
      m.indices.insert(m.indices.end(), {a, static_cast<uint16_t>(a + 2), static_cast<uint16_t>(a + 3), a,
                                         static_cast<uint16_t>(a + 3), static_cast<uint16_t>(a + 1)});
    }
  }
  return m;
}

// A surface of revolution about y: profile (radius, y, normal radial, normal
// y), turned through `sweep` radians from +x towards +z.
MeshData Lathe(const std::vector<Vec4>& profile, int segments, float sweep = 2.0f * kPi) {
  MeshData m;
  const int rings = static_cast<int>(profile.size());
  for (const Vec4& p : profile)
    for (int s = 0; s <= segments; ++s) {
      const float a = sweep * static_cast<float>(s) / segments;
      const float c = std::cos(a), si = std::sin(a);
      m.vertices.push_back({{p.x * c, p.y, p.x * si}, glm::normalize(Vec3{p.z * c, p.w, p.z * si} + Vec3(1e-6f))});
    }
  for (int r = 0; r + 1 < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      const auto a = static_cast<uint16_t>(r * (segments + 1) + s);
      const auto b = static_cast<uint16_t>(a + segments + 1);
      m.indices.insert(m.indices.end(), {a, b, static_cast<uint16_t>(b + 1), a, static_cast<uint16_t>(b + 1),
                                         static_cast<uint16_t>(a + 1)});
    }
  return m;
}

MeshData Cylinder() {
  const float r = 0.5f, h = 0.5f;
  std::vector<Vec4> p = {{0, -h, 0, -1}, {r, -h, 0, -1}};
  for (int k = 0; k <= 4; ++k) p.push_back({r, -h + k * 0.25f, 1, 0});
  p.push_back({r, h, 0, 1});
  p.push_back({0, h, 0, 1});
  return Lathe(p, 20);
}

// Sphere (cap = 0) or capsule: two hemispheres of radius 0.25 joined by a
// straight part, 1 unit tall and 0.5 wide before scaling.
MeshData Round(bool capsule) {
  const float r = capsule ? 0.25f : 0.5f;
  const float half = capsule ? 0.25f : 0.0f;
  std::vector<Vec4> p;
  const int n = 8;
  for (int k = 0; k <= n; ++k) {
    const float a = -kPi / 2 + kPi / 2 * static_cast<float>(k) / n;
    p.push_back({r * std::cos(a), -half + r * std::sin(a), std::cos(a), std::sin(a)});
  }
  for (int k = 0; k <= n; ++k) {
    const float a = kPi / 2 * static_cast<float>(k) / n;
    p.push_back({r * std::cos(a), half + r * std::sin(a), std::cos(a), std::sin(a)});
  }
  MeshData m = Lathe(p, 20);
  if (capsule)  // the mesh should span -0.5..0.5 in x and z like the others
    for (auto& v : m.vertices) v.position.x *= 2.0f, v.position.z *= 2.0f;
  return m;
}

// Narrows from a disc of the full width at the bottom to a point at the top.
MeshData Cone() {
  const float r = 0.5f, h = 0.5f;
  const Vec3 side = glm::normalize(Vec3{1.0f, r / (2.0f * h), 0.0f});
  std::vector<Vec4> p = {{0, -h, 0, -1}, {r, -h, 0, -1}};
  for (int k = 0; k <= 3; ++k) {
    const float t = k / 3.0f;
    p.push_back({r * (1.0f - t) + 1e-4f, -h + 2.0f * h * t, side.x, side.y});
  }
  return Lathe(p, 20);
}

// A ring round y (tube a quarter of the width thick) or, for an arch, its
// half on the +z side: magnets, key rings, the rims of hoverbike rotors.
MeshData Ring(bool half) {
  const float big = 0.375f, tube = 0.125f;
  std::vector<Vec4> p;
  const int n = 10;
  for (int k = 0; k <= n; ++k) {
    const float a = 2.0f * kPi * static_cast<float>(k) / n;
    p.push_back({big + tube * std::cos(a), tube * std::sin(a), std::cos(a), std::sin(a)});
  }
  return Lathe(p, half ? 12 : 24, half ? kPi : 2.0f * kPi);
}

MeshData Disc() {
  MeshData m;
  const int seg = 24;
  m.vertices.push_back({{0, 0, 0}, {0, 1, 0}});
  for (int s = 0; s <= seg; ++s) {
    const float a = 2.0f * kPi * static_cast<float>(s) / seg;
    m.vertices.push_back({{0.5f * std::cos(a), 0, 0.5f * std::sin(a)}, {0, 1, 0}});
  }
  for (int s = 0; s < seg; ++s)
    m.indices.insert(m.indices.end(), {0, static_cast<uint16_t>(s + 1), static_cast<uint16_t>(s + 2)});
  return m;
}

}  // namespace

const std::vector<std::string>& MeshBuilder::Names() {
  static const std::vector<std::string> n = {"box",  "wedge", "cylinder", "sphere", "capsule", "plane",
                                             "quad", "disc",  "cone",     "ring",   "arch"};
  return n;
}

namespace {
// Winds every triangle the same way round its outward normal, so the
// renderer can skip faces turned away from the camera.
MeshData Outward(MeshData m) {
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const MeshVertex& a = m.vertices[m.indices[t]];
    const MeshVertex& b = m.vertices[m.indices[t + 1]];
    const MeshVertex& c = m.vertices[m.indices[t + 2]];
    const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    if (glm::dot(face, a.normal + b.normal + c.normal) < 0.0f) std::swap(m.indices[t + 1], m.indices[t + 2]);
  }
  return m;
}

MeshData Shape(const std::string& name, int cuts) {
  if (name == "box") return Box(cuts > 0 ? cuts : MeshBuilder::kBoxCutsZ);
  if (name == "wedge") return Wedge(cuts > 0 ? cuts : MeshBuilder::kBoxCutsZ);
  if (name == "cylinder") return Cylinder();
  if (name == "sphere") return Round(false);
  if (name == "capsule") return Round(true);
  if (name == "disc") return Disc();
  if (name == "cone") return Cone();
  if (name == "ring") return Ring(false);
  if (name == "arch") return Ring(true);
  MeshData m;
  if (name == "plane")
    Grid(m, {-0.5f, 0, -0.5f}, {1, 0, 0}, {0, 0, 1}, 2, cuts > 0 ? cuts : MeshBuilder::kPlaneCutsZ, {0, 1, 0});
  if (name == "quad") Grid(m, {-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1, {0, 0, -1});
  return m;
}
}  // namespace

MeshData MeshBuilder::Build(const std::string& name, int cutsZ) { return Outward(Shape(name, cutsZ)); }

}  // namespace engine
