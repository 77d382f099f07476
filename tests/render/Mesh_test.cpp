// Meshes made in code.
#include <gtest/gtest.h>

#include <set>

#include "engine/render/MeshData.h"

TEST(MeshBuilder, EveryMeshFitsTheUnitCubeWithUnitNormalsAndValidTriangles) {
  for (const std::string& name : engine::MeshBuilder::Names()) {
    SCOPED_TRACE(name);
    const engine::MeshData m = engine::MeshBuilder::Build(name);
    ASSERT_FALSE(m.vertices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    // The bounds start inside out, so the first vertex replaces both. With no vertices they would
    // stay that way, which is why an empty mesh stops the test above.
    engine::Vec3 lo(1e9f), hi(-1e9f);
    for (const auto& v : m.vertices) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
      EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
    }
    EXPECT_GE(lo.x, -0.5001f);
    EXPECT_LE(hi.x, 0.5001f);
    EXPECT_GE(lo.y, -0.5001f);
    EXPECT_LE(hi.y, 0.5001f);
    EXPECT_GE(lo.z, -0.5001f);
    EXPECT_LE(hi.z, 0.5001f);
    EXPECT_NEAR(hi.x - lo.x, 1.0f, 1e-3f);  // every mesh spans the full width
    for (uint16_t i : m.indices) ASSERT_LT(i, m.vertices.size());
  }
  // An unknown name yields an empty mesh, not an error, so callers have to check for one.
  EXPECT_TRUE(engine::MeshBuilder::Build("teapot").vertices.empty());
}

TEST(MeshBuilder, LongShapesAreCutAlongTheRunningAxisSoTheBendCurvesThem) {
  for (auto [name, cuts] :
       {std::pair{"plane", engine::MeshBuilder::kPlaneCutsZ}, std::pair{"box", engine::MeshBuilder::kBoxCutsZ},
        std::pair{"wedge", engine::MeshBuilder::kBoxCutsZ}}) {
    SCOPED_TRACE(name);
    std::set<float> zs;
    for (const auto& v : engine::MeshBuilder::Build(name).vertices) zs.insert(v.position.z);
    // Cutting a length into n pieces takes n + 1 rows of vertices: 4 pieces need 5 different z
    // values. Extra rows are allowed.
    EXPECT_GE(static_cast<int>(zs.size()), cuts + 1);
  }
}
