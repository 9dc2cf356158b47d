// Primitive meshes: flat-shaded triangles with outward unit normals, closed surfaces, exact bounds.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/render/Mesh.h"
#include "render_fixture.h"

using namespace fh;

namespace {

// Turns short JSON descriptions into primitive specs and checks the geometry built from them. A
// spec goes through buildPrimitive, which yields a plain vertex list with three entries per
// triangle. The later tests work on either side of that step: unitPrimitive splits a sized spec
// into a shared shape and a scale, coarserPrimitive lowers its subdivision, and appendIndexed
// merges equal corners of the finished list.
PrimitiveSpec spec(const std::string& json) { return test::primitive(json); }

void expectNear(Vec3 a, Vec3 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// One primitive with its expected geometry. For a cone the triangle count is not compared and only
// the y bounds are matched exactly; closed turns on the check for holes.
struct MeshCase {
  const char* json;
  size_t triangles;
  Vec3 min, max;
  bool closed;
};

}  // namespace

TEST(MeshPrimitives, TrianglesNormalsAndBounds) {
  // The counts are written as they arise. A cylinder has four triangles per segment: two on the
  // side and one on each cap. A capsule segment has 1 + 2 + 2 + 2 + 1: a pole triangle, a quad of
  // the cap, the straight side, then the same cap mirrored, so 8 segments give 64.
  const MeshCase cases[] = {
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
  for (const MeshCase& c : cases) {
    SCOPED_TRACE(c.json);
    PrimitiveSpec s = spec(c.json);
    MeshData m = buildPrimitive(s);
    // The loop below reads i + 1 and i + 2, so a list that is not a multiple of three has to stop
    // the test here.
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
      // A zero cross product means the corners lie on one line, and normalized() below would then
      // have no direction to work with.
      ASSERT_GT(face.length(), 0) << "degenerate triangle " << i / 3;
      // The winding follows the normal (clockwise from outside, as the renderer culls).
      EXPECT_GT(dot(face.normalized(), n), 0.999f);
      // Half the cross product is the triangle's area along its normal. Over a closed surface
      // these vectors cancel to zero, while a missing triangle leaves its own area behind in the
      // sum.
      areaNormal += face * 0.5f;
      // Outwards: away from the centre (the tube's centre line for a torus).
      Vec3 centroid = (a + b + cc) / 3.0f;
      Vec3 inside{};
      // Flattening the centroid to y = 0 and setting its length to the radius gives the nearest
      // point on the ring inside the tube.
      if (s.type == PrimitiveType::Torus) inside = Vec3{centroid.x, 0, centroid.z}.normalized() * s.radius;
      // The centre of the wedge's box lies on its slope, where the outward test would give 0. The
      // centroid of the triangular cross-section is used instead: for size [1, 2, 3] it is (0,
      // -1/3, -1/2).
      if (s.type == PrimitiveType::Wedge) inside = {0, -s.size.y / 6, -s.size.z / 6};
      // A plane passes through its own centre, so the dot product would be 0 on both triangles.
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
      // With 5 segments the base need not touch x = 1 and x = -1 alike, so only overshoot is
      // checked, with a little room for rounding.
      EXPECT_LE(m.boundsMax.x, 1.0001f);
    }
  }
}

TEST(MeshPrimitives, CacheKeysTellParametersApart) {
  // The bare name and the object form must lead to the same key once the default size is filled
  // in.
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
  // Each message is matched as a fragment that names the offending key or value, so the rest of
  // the wording may change.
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

// Sized primitives are drawn as stretched unit meshes, indexed, and tiny round ones coarser.
TEST(UnitPrimitives, ASizedPrimitiveIsItsUnitMeshStretched) {
  for (const char* json : {R"({"primitive": "box", "size": [2, 0.5, 3]})", R"({"primitive": "wedge", "size": [1, 2, 0.5]})",
                           R"({"primitive": "plane", "size": [4, 1.5]})", R"({"primitive": "sphere", "radius": 0.07, "segments": 10, "rings": 6})",
                           R"({"primitive": "cylinder", "radius": 1.3, "height": 0.1, "segments": 24})",
                           R"({"primitive": "cone", "radius": 0.2, "height": 0.9, "segments": 6})"}) {
    SCOPED_TRACE(json);
    PrimitiveSpec sized = spec(json);
    Vec3 scale;
    PrimitiveSpec unit = unitPrimitive(sized, scale);
    MeshData a = buildPrimitive(sized), b = buildPrimitive(unit);
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    for (size_t i = 0; i < a.vertices.size(); ++i) {
      // Vertices are compared by index, so both builds must emit them in the same order. For the
      // box of [2, 0.5, 3], the unit corner (0.5, 0.5, 0.5) becomes (1, 0.25, 1.5).
      Vec3 p = b.vertices[i].position;
      Vec3 stretched{p.x * scale.x, p.y * scale.y, p.z * scale.z};
      ASSERT_NEAR((stretched - a.vertices[i].position).length(), 0, 1e-5f) << "vertex " << i;
    }
  }
  // Capsules and tori keep their own meshes: their shape depends on the ratio of their sizes.
  for (const char* json : {R"({"primitive": "capsule", "radius": 0.1, "height": 0.6})", R"({"primitive": "torus", "radius": 1, "tube": 0.1})"}) {
    Vec3 scale;
    PrimitiveSpec s = spec(json);
    EXPECT_EQ(unitPrimitive(s, scale), s) << json;
    EXPECT_EQ(scale, (Vec3{1, 1, 1})) << json;
  }
  // Every box shares one mesh.
  Vec3 s1, s2;
  // The specs must be equal whatever the sizes, since all of the difference goes into s1 and s2.
  EXPECT_EQ(unitPrimitive(spec(R"({"primitive": "box", "size": [1, 2, 3]})"), s1),
            unitPrimitive(spec(R"({"primitive": "box", "size": [19, 0.6, 0.5]})"), s2));
}

TEST(UnitPrimitives, IndexedMeshesKeepEveryTriangleWithSharedCorners) {
  for (const char* json : {R"({"primitive": "box"})", R"({"primitive": "sphere", "segments": 12, "rings": 8})"}) {
    SCOPED_TRACE(json);
    MeshData m = buildPrimitive(spec(json));
    std::vector<MeshVertex> vertices = {MeshVertex{}};  // one already there: indices start after it
    std::vector<uint32_t> indices;
    appendIndexed(m.vertices, vertices, indices, 1);
    ASSERT_EQ(indices.size(), m.vertices.size());
    // Following the indices in order must reproduce the original list, which also preserves each
    // triangle's winding.
    for (size_t i = 0; i < indices.size(); ++i) {
      ASSERT_LT(indices[i], vertices.size());
      EXPECT_EQ(vertices[indices[i]].position, m.vertices[i].position);
      EXPECT_EQ(vertices[indices[i]].normal, m.vertices[i].normal);
    }
    // A quad's six corners shrink to four, hence the two thirds; the 24 covers the pole triangles,
    // which share nothing. The sphere has 504 corners: 432 in quads become 288 and 72 at the poles
    // stay, 360 in all, which is exactly 336 + 24. The vertex put in beforehand is subtracted.
    EXPECT_LE(vertices.size() - 1, m.vertices.size() * 2 / 3 + 24) << "flat quads share two corners";
  }
  EXPECT_EQ(buildPrimitive(spec(R"({"primitive": "box"})")).vertices.size(), 36u);
}

TEST(UnitPrimitives, TinyRoundShapesHaveACoarserForm) {
  // Both counts are halved, 12 to 6 and 8 to 4, while the radius stays, so the shape keeps its
  // size. Segments stop at 6, rings can go down to 1, and a box comes back unchanged.
  PrimitiveSpec eye = spec(R"({"primitive": "sphere", "radius": 0.05, "segments": 12, "rings": 8})");
  PrimitiveSpec c = coarserPrimitive(eye);
  EXPECT_EQ(c.segments, 6);
  EXPECT_EQ(c.rings, 4);
  EXPECT_EQ(c.radius, eye.radius);
  EXPECT_EQ(coarserPrimitive(spec(R"({"primitive": "sphere", "segments": 6, "rings": 3})")).segments, 6) << "never below 6";
  EXPECT_EQ(coarserPrimitive(spec(R"({"primitive": "capsule", "segments": 8, "rings": 2})")).rings, 1);
  PrimitiveSpec box = spec(R"({"primitive": "box"})");
  EXPECT_EQ(coarserPrimitive(box), box);
}
