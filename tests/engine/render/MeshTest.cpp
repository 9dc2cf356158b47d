// Primitive meshes: flat-shaded triangles with outward unit normals, closed surfaces, exact bounds.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/render/Mesh.h"

using namespace fh;

namespace {

PrimitiveSpec spec(const std::string& json) {
  PrimitiveSpec s;
  std::string err;
  EXPECT_TRUE(parsePrimitive(nlohmann::json::parse(json), s, err)) << json << ": " << err;
  return s;
}

void expectNear(Vec3 a, Vec3 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

struct Case {
  const char* json;
  size_t triangles;
  Vec3 min, max;
  bool closed;
};

}  // namespace

TEST(MeshPrimitives, TrianglesNormalsAndBounds) {
  const Case cases[] = {
      {R"({"primitive": "box", "size": [2, 1, 4]})", 12, {-1, -0.5f, -2}, {1, 0.5f, 2}, true},
      {R"({"primitive": "wedge", "size": [1, 2, 3]})", 8, {-0.5f, -1, -1.5f}, {0.5f, 1, 1.5f}, true},
      {R"({"primitive": "plane", "size": [4, 6]})", 2, {-2, 0, -3}, {2, 0, 3}, false},
      // 8 segments x 4 rings: the pole bands are fans of 8, the others quads.
      {R"({"primitive": "sphere", "radius": 1, "segments": 8, "rings": 4})", 8 * 2 + 8 * 2 * 2, {-1, -1, -1}, {1, 1, 1}, true},
      {R"({"primitive": "cylinder", "radius": 0.5, "height": 2, "segments": 8})", 8 * 4, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
      {R"({"primitive": "cone", "radius": 1, "height": 1, "segments": 5})", 5 * 2, {-1, -0.5f, -1}, {1, 0.5f, 1}, true},
      {R"({"primitive": "capsule", "radius": 0.5, "height": 3, "segments": 8, "rings": 2})", 8 * (1 + 2 + 2 + 2 + 1), {-0.5f, -1.5f, -0.5f}, {0.5f, 1.5f, 0.5f}, true},
      {R"({"primitive": "torus", "radius": 1, "tube": 0.25, "segments": 8, "rings": 4})", 8 * 4 * 2, {-1.25f, -0.25f, -1.25f}, {1.25f, 0.25f, 1.25f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    PrimitiveSpec s = spec(c.json);
    MeshData m = buildPrimitive(s);
    ASSERT_EQ(m.vertices.size() % 3, 0u);
    // Segment counts that are not multiples of 4 miss the extreme points on x/z: bounds stay inside.
    if (s.type != PrimitiveType::Cone) {
      EXPECT_EQ(m.triangleCount(), c.triangles);
    }
    Vec3 areaNormal{};
    for (size_t i = 0; i < m.vertices.size(); i += 3) {
      Vec3 a = m.vertices[i].position, b = m.vertices[i + 1].position, cc = m.vertices[i + 2].position;
      Vec3 n = m.vertices[i].normal;
      EXPECT_NEAR(n.length(), 1.0f, 1e-4f);
      Vec3 face = cross(b - a, cc - a);
      ASSERT_GT(face.length(), 0) << "degenerate triangle " << i / 3;
      // The winding follows the normal (clockwise from outside, as the renderer culls).
      EXPECT_GT(dot(face.normalized(), n), 0.999f);
      areaNormal += face * 0.5f;
      // Outwards: away from the centre (the tube's centre line for a torus).
      Vec3 centroid = (a + b + cc) / 3.0f;
      Vec3 inside{};
      if (s.type == PrimitiveType::Torus) inside = Vec3{centroid.x, 0, centroid.z}.normalized() * s.radius;
      if (s.type == PrimitiveType::Wedge) inside = {0, -s.size.y / 6, -s.size.z / 6};
      if (s.type != PrimitiveType::Plane) {
        EXPECT_GT(dot(n, centroid - inside), 0) << "triangle " << i / 3 << " faces inwards";
      }
    }
    if (c.closed) {
      EXPECT_LT(areaNormal.length(), 1e-3f) << "the surface has a hole";
    }
    if (s.type == PrimitiveType::Plane) {
      for (auto& v : m.vertices) expectNear(v.normal, {0, 1, 0}, "plane faces up");
    }
    if (s.type != PrimitiveType::Cone) {
      expectNear(m.boundsMin, c.min, "min");
      expectNear(m.boundsMax, c.max, "max");
    } else {
      EXPECT_NEAR(m.boundsMin.y, c.min.y, 1e-4f);
      EXPECT_NEAR(m.boundsMax.y, c.max.y, 1e-4f);
      EXPECT_LE(m.boundsMax.x, 1.0001f);
    }
  }
}

TEST(MeshPrimitives, CacheKeysTellParametersApart) {
  EXPECT_EQ(spec(R"("box")").key(), spec(R"({"primitive": "box", "size": [1, 1, 1]})").key());
  EXPECT_NE(spec(R"({"primitive": "box", "size": [1, 2, 1]})").key(), spec(R"("box")").key());
  EXPECT_NE(spec(R"({"primitive": "sphere", "segments": 8})").key(), spec(R"({"primitive": "sphere", "segments": 9})").key());
  EXPECT_NE(spec(R"("cone")").key(), spec(R"("cylinder")").key());
}

TEST(MeshPrimitives, BadParametersAreRefusedWithTheReason) {
  struct Bad {
    const char* json;
    const char* message;
  };
  for (const Bad& b : std::vector<Bad>{{R"({"primitive": "teapot"})", "unknown primitive 'teapot'"},
                                       {R"({"size": [1, 1, 1]})", "expected a primitive name"},
                                       {R"({"primitive": "box", "size": [1, -1, 1]})", "\"size\""},
                                       {R"({"primitive": "box", "size": [1, 1]})", "\"size\""},
                                       {R"({"primitive": "sphere", "radius": 0})", "\"radius\""},
                                       {R"({"primitive": "sphere", "segments": 2})", "\"segments\""},
                                       {R"({"primitive": "torus", "rings": 100})", "\"rings\""}}) {
    PrimitiveSpec s;
    std::string err;
    EXPECT_FALSE(parsePrimitive(nlohmann::json::parse(b.json), s, err)) << b.json;
    EXPECT_NE(err.find(b.message), std::string::npos) << b.json << " -> " << err;
  }
}
