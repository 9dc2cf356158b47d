/*
 * Checks the shape functions beneath the physics: distance between cores, overlap, first contact
 * of a moving shape, and entry point of a ray. Small builders make spheres, capsules and turned
 * boxes, which go straight into the functions without a world. Tables hold cases whose answers can
 * be worked out by hand, while random shapes are compared with slow sampling along a segment or
 * ray. The random tests use fixed seeds, and their tolerances follow from the spacing of the
 * samples.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/physics/narrow.h"

namespace fh::narrow {
namespace {

// A sphere is a capsule whose two ends coincide, so code that works on the segment must cope with
// a length of zero.
Shape sphere(btVector3 c, btScalar r) {
  Shape s;
  s.a = s.b = c;
  s.radius = r;
  return s;
}

// The ends are those of the inner segment, not the tips. From y = 0.5 to 1.5 with radius 0.5, the
// capsule is 2 high.
Shape capsule(btVector3 a, btVector3 b, btScalar r) {
  Shape s;
  s.a = a;
  s.b = b;
  s.radius = r;
  return s;
}

// Turned by `yaw` degrees about y, then `roll` about z.
Shape box(btVector3 c, btVector3 half, btScalar yaw = 0, btScalar roll = 0) {
  Shape s;
  s.kind = Shape::Kind::Box;
  s.center = c;
  s.half = half;
  btQuaternion q;
  // Bullet takes the angles in the order z, y, x and in radians, so roll comes first here although
  // it is applied after yaw.
  q.setEulerZYX(roll * SIMD_RADS_PER_DEG, yaw * SIMD_RADS_PER_DEG, 0);
  s.basis.setRotation(q);
  return s;
}

// Distance from a point to a box, the slow obvious way.
btScalar pointBox(const btVector3& p, const Shape& b) {
  // A vector times a matrix multiplies by the transpose, which for a rotation is the inverse. This
  // brings the point into the box's own axes.
  btVector3 l = (p - b.center) * b.basis;
  // An axis on which the point lies between the faces adds nothing, so the distance is 0 anywhere
  // inside the box.
  btVector3 d(std::max(std::fabs(l.x()) - b.half.x(), btScalar(0)), std::max(std::fabs(l.y()) - b.half.y(), btScalar(0)),
              std::max(std::fabs(l.z()) - b.half.z(), btScalar(0)));
  return d.length();
}

TEST(NarrowTest, SegmentToBoxDistanceMatchesDenseSampling) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-3, 3), h(0.1f, 1.5f), a(0, 360);
  for (int n = 0; n < 300; ++n) {
    const Shape b = box({u(rng), u(rng), u(rng)}, {h(rng), h(rng), h(rng)}, a(rng), a(rng));
    const btVector3 p(u(rng), u(rng), u(rng)), q(u(rng), u(rng), u(rng));
    btScalar sampled = BT_LARGE_FLOAT;
    // Points of the range are at most 10.4 apart, so 4000 steps are no longer than 0.0026 and some
    // sample lies within 0.0013 of the closest point. The lower bound of 2e-3 below leaves room
    // for that.
    for (int i = 0; i <= 4000; ++i) sampled = std::min(sampled, pointBox(p + (q - p) * (i / 4000.0f), b));
    btVector3 onSegment, onBox;
    // The function returns a squared distance between the cores. The capsule's radius of 0.1 is
    // not taken off, which is why the result compares directly with the distance from points of
    // the segment.
    const btScalar exact = std::sqrt(coreDistance2(capsule(p, q, 0.1f), b, onSegment, onBox));
    EXPECT_LE(exact, sampled + 1e-4f) << n;
    EXPECT_GE(exact, sampled - 2e-3f) << n << ": closer than any point of the segment";
    // The two points returned must be that far apart, so they belong to the distance and are not
    // merely near it.
    EXPECT_NEAR((onSegment - onBox).length(), exact, 1e-4f) << n;
    EXPECT_NEAR(pointBox(onBox, b), 0, 1e-4f) << n << ": the box point lies on the box";
  }
}

struct OverlapCase {
  const char* name;
  Shape s, t;
  bool overlapping;
};

TEST(NarrowTest, OverlapCases) {
  // Half extents, so the boxes built from it are cubes with side 1.
  const btVector3 unit(0.5f, 0.5f, 0.5f);
  // The numbers lie close to the limit on either side. The crossed capsules are 0.39 apart with
  // radii adding up to 0.4; the sphere off the corner is 0.4 * sqrt(3) = 0.693 away with a radius
  // of 0.6.
  const OverlapCase cases[] = {
      {"spheres touching", sphere({0, 0, 0}, 1), sphere({2, 0, 0}, 1), true},
      {"spheres apart", sphere({0, 0, 0}, 1), sphere({2.01f, 0, 0}, 1), false},
      {"capsule side against sphere", capsule({0, -1, 0}, {0, 1, 0}, 0.5f), sphere({0.9f, 0.8f, 0}, 0.5f), true},
      {"capsule end short of sphere", capsule({0, -1, 0}, {0, 1, 0}, 0.5f), sphere({0, 2.6f, 0}, 0.5f), false},
      {"crossed capsules", capsule({-2, 0, 0}, {2, 0, 0}, 0.2f), capsule({0, 0.39f, -2}, {0, 0.39f, 2}, 0.2f), true},
      {"parallel capsules apart", capsule({-2, 0, 0}, {2, 0, 0}, 0.2f), capsule({-2, 0.41f, 0}, {2, 0.41f, 0}, 0.2f), false},
      {"sphere on a box face", box({0, 0, 0}, unit), sphere({0, 1, 0}, 0.5f), true},
      {"sphere off a box corner", box({0, 0, 0}, unit), sphere({0.9f, 0.9f, 0.9f}, 0.6f), false},
      {"sphere at a turned box's corner", box({0, 0, 0}, unit, 45), sphere({0.9f, 0, 0}, 0.3f), true},
      {"capsule through a box", box({0, 0, 0}, unit), capsule({-3, 0, 0}, {3, 0, 0}, 0.1f), true},
      {"boxes sharing a face", box({0, 0, 0}, unit), box({1, 0, 0}, unit), true},
      {"boxes a hair apart", box({0, 0, 0}, unit), box({1.001f, 0, 0}, unit), false},
      // A plank facing the corner at (0.5, 0.5): beyond 0.571 along both axes it stays clear,
      // though the world boxes overlap up to 0.924; only the turned axes tell.
      {"plank beside a corner", box({0, 0, 0}, unit), box({0.6f, 0.6f, 0}, {0.5f, 0.1f, 0.5f}, 0, -45), false},
      {"plank into a corner", box({0, 0, 0}, unit), box({0.55f, 0.55f, 0}, {0.5f, 0.1f, 0.5f}, 0, -45), true},
      {"diamond beside a box", box({0, 0, 0}, unit, 45), box({1.25f, 0, 1.25f}, unit), false},
  };
  for (const OverlapCase& c : cases) {
    // The tolerance makes shapes that just touch count as overlapping despite rounding, yet stays
    // far below the gap of 0.001 in the table.
    EXPECT_EQ(overlaps(c.s, c.t, 1e-5f), c.overlapping) << c.name;
    // Swapping the arguments can lead through a different branch for mixed kinds, and the answer
    // must not change.
    EXPECT_EQ(overlaps(c.t, c.s, 1e-5f), c.overlapping) << c.name << " (swapped)";
  }
}

// The fraction is the part of the motion done at first contact, and the normal is a unit vector
// pointing back at the mover. For a miss neither is compared.
struct SweepCase {
  const char* name;
  Shape other;
  btVector3 motion;
  SweepResult result;
  btScalar fraction;  // of the first contact, when hit
  btVector3 normal;
};

TEST(NarrowTest, SweepFindsTheFirstContact) {
  // A hero-sized capsule (radius 0.5, 2 high) standing with its feet at the origin.
  const Shape hero = capsule({0, 0.5f, 0}, {0, 1.5f, 0}, 0.5f);
  // The floor's top is at -0.5, so a fall of 10 touches after 0.5 / 10 = 0.05. The wall's face at
  // 2.5 leaves a gap of 2, half of the motion of 4. The turned crate's edge is at 2 - 0.707 =
  // 1.293, which gives 0.793 / 4 = 0.198.
  const SweepCase cases[] = {
      {"fall onto a floor", box({0, -1, 0}, {10, 0.5f, 10}), {0, -10, 0}, SweepResult::Hit, 0.05f, {0, 1, 0}},
      {"walk into a wall", box({3, 1, 0}, {0.5f, 2, 5}), {4, 0, 0}, SweepResult::Hit, 0.5f, {-1, 0, 0}},
      {"walk into another character", capsule({3, 0.5f, 0}, {3, 1.5f, 0}, 0.5f), {4, 0, 0}, SweepResult::Hit, 0.5f,
       {-1, 0, 0}},
      {"stop short of a wall", box({3, 1, 0}, {0.5f, 2, 5}), {1.9f, 0, 0}, SweepResult::Miss, 1, {}},
      {"walk past a post", box({2, 1, 1.2f}, {0.5f, 2, 0.5f}), {4, 0, 0}, SweepResult::Miss, 1, {}},
      // Falling 10 units along a wall 0.02 away: the gap never shrinks.
      {"fall along a wall", box({1.02f, 0, 0}, {0.5f, 20, 5}), {0, -10, 0}, SweepResult::Miss, 1, {}},
      {"walk onto a turned crate", box({2, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 45), {4, 0, 0}, SweepResult::Hit,
       (2 - std::sqrt(0.5f) - 0.5f) / 4, {-1, 0, 0}},
  };
  for (const SweepCase& c : cases) {
    SweepHit hit;
    ASSERT_EQ(sweep(hero, c.motion, c.other, hit), c.result) << c.name;
    if (c.result != SweepResult::Hit) continue;
    EXPECT_NEAR(hit.fraction, c.fraction, 1e-4f) << c.name;
    // Both are unit vectors, so a dot product of 1 means the same direction.
    EXPECT_NEAR(hit.normal.dot(c.normal), 1, 1e-3f) << c.name;
  }
}

TEST(NarrowTest, SweepLeavingATouchReportsAnOutwardNormal) {
  // Resting on a floor and stepping up and away: a hit at the start whose normal the mover
  // does not go into (the controller skips those).
  const Shape hero = capsule({0, 0.5f, 0}, {0, 1.5f, 0}, 0.5f);
  SweepHit hit;
  ASSERT_EQ(sweep(hero, {1, 0.5f, 0}, box({0, -0.5f, 0}, {10, 0.5f, 10}), hit), SweepResult::Hit);
  // Exactly 0: the shapes touch before any motion, so no part of it comes before the contact.
  EXPECT_EQ(hit.fraction, 0);
  EXPECT_GE(hit.normal.dot(btVector3(1, 0.5f, 0)), 0);
}

// When a segment meets another segment or lies inside a box, the cores are 0 apart and no
// direction for a normal can be derived. That gets a result of its own, unlike shapes whose
// rounded parts merely touch.
TEST(NarrowTest, CoresCrossingAreDegenerate) {
  SweepHit hit;
  const Shape a = capsule({0, 0.5f, 0}, {0, 1.5f, 0}, 0.5f);
  EXPECT_EQ(sweep(a, {1, 0, 0}, capsule({0, 0.5f, 0}, {0, 1.5f, 0}, 0.5f), hit), SweepResult::Degenerate);
  EXPECT_EQ(sweep(a, {1, 0, 0}, box({0, 1, 0}, {1, 1, 1}), hit), SweepResult::Degenerate);
}

// Signed distance from a point to a shape's surface, the slow obvious way (negative inside a
// round shape; 0 anywhere inside a box).
btScalar surfaceDistance(const btVector3& p, const Shape& s) {
  if (s.kind == Shape::Kind::Box) return pointBox(p, s);
  const btVector3 ab = s.b - s.a;
  // The nearest point of the segment, with the projection clamped to its ends. For a sphere the
  // length is 0, and the check avoids dividing 0 by 0.
  const btScalar t = ab.length2() > 0 ? std::clamp((p - s.a).dot(ab) / ab.length2(), btScalar(0), btScalar(1)) : 0;
  return (p - (s.a + ab * t)).length() - s.radius;
}

// As for sweeps, the fraction counts along the motion, and it is compared along with the normal
// just for the cases that hit.
struct RayCase {
  const char* name;
  Shape shape;
  btVector3 from, motion;
  bool hits;
  btScalar fraction;
  btVector3 normal;
};

TEST(NarrowTest, RayEntersAtTheFirstSurfacePoint) {
  const Shape floor = box({0, -0.5f, 0}, {10, 0.5f, 10});
  const Shape hero = capsule({0, 0.5f, 0}, {0, 1.5f, 0}, 0.5f);
  // Going down from 0.6 by 1.6 reaches the floor at 0.6 / 1.6 = 0.375. The crate's edge is at 3 -
  // 0.707 = 2.293, and since its face slants at 45 degrees, a ray 0.2 to the side meets it 0.2
  // later: 2.493 / 6 = 0.416. A ray that starts on or inside a shape counts as a miss.
  const RayCase cases[] = {
      {"down onto a floor", floor, {1, 0.6f, 2}, {0, -1.6f, 0}, true, 0.375f, {0, 1, 0}},
      {"onto a turned crate", box({3, 0, 0}, {0.5f, 0.5f, 0.5f}, 45), {0, 0, 0.2f}, {6, 0, 0}, true,
       (3 - std::sqrt(0.5f) + 0.2f) / 6, {-std::sqrt(0.5f), 0, std::sqrt(0.5f)}},
      {"into a character's side", hero, {-3, 1, 0}, {6, 0, 0}, true, 2.5f / 6, {-1, 0, 0}},
      {"onto a character's head", hero, {0, 5, 0}, {0, -5, 0}, true, 3.0f / 5, {0, 1, 0}},
      {"onto a sphere", sphere({0, 0, 4}, 1), {0, 0, 0}, {0, 0, 10}, true, 0.3f, {0, 0, -1}},
      {"past a sphere", sphere({0, 2, 4}, 1), {0, 0, 0}, {0, 0, 10}, false, 1, {}},
      {"stopping short of a wall", box({0, 0, 5}, {2, 2, 0.5f}), {0, 0, 0}, {0, 0, 4}, false, 1, {}},
      {"along a wall, outside it", box({2, 0, 0}, {0.5f, 2, 5}), {0, 0, -8}, {0, 0, 16}, false, 1, {}},
      {"starting inside a wall", box({0, 0, 0}, {1, 1, 1}), {0, 0.6f, 0}, {0, -3, 0}, false, 1, {}},
      {"starting on a floor", floor, {0, 0, 0}, {0, -1, 0}, false, 1, {}},
      {"starting inside a character", hero, {0.2f, 0.2f, 0}, {0, -3, 0}, false, 1, {}},
      {"of no length", floor, {0, 1, 0}, {0, 0, 0}, false, 1, {}},
  };
  for (const RayCase& c : cases) {
    SweepHit hit;
    ASSERT_EQ(ray(c.shape, c.from, c.motion, hit), c.hits) << c.name;
    if (!c.hits) continue;
    EXPECT_NEAR(hit.fraction, c.fraction, 1e-5f) << c.name;
    EXPECT_NEAR(hit.normal.dot(c.normal), 1, 1e-4f) << c.name;
    // The point must agree with the fraction, since callers may use either one.
    EXPECT_LT((hit.point - (c.from + c.motion * hit.fraction)).length(), 1e-5f) << c.name;
  }
}

TEST(NarrowTest, RayHitsMatchDenseSampling) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-3, 3), h(0.1f, 1.5f), a(0, 360);
  int hits = 0;
  for (int n = 0; n < 600; ++n) {
    // Takes boxes, capsules and spheres in turn, 200 of each.
    const Shape s = n % 3 == 0   ? box({u(rng), u(rng), u(rng)}, {h(rng), h(rng), h(rng)}, a(rng), a(rng))
                    : n % 3 == 1 ? capsule({u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)}, h(rng))
                                 : sphere({u(rng), u(rng), u(rng)}, h(rng));
    // Aimed at a point near the shape's middle, from anywhere around it.
    const btVector3 middle = s.kind == Shape::Kind::Box ? s.center : (s.a + s.b) * 0.5f;
    const btVector3 from(u(rng) * 2, u(rng) * 2, u(rng) * 2), aim = middle + btVector3(u(rng), u(rng), u(rng)) * 0.5f;
    // A factor of 1.5 carries the ray past the point aimed at, 0.4 ends it before. Because 5 and 3
    // share no factor, the short rays fall on all three kinds of shape.
    const btVector3 motion = (aim - from) * (n % 5 == 0 ? 0.4f : 1.5f);  // some stop short
    // The first sample on or inside the surface, unless the ray starts there.
    constexpr int kSteps = 20000;
    // Stays at -1 if no sample enters the shape or if the ray starts inside it.
    btScalar sampled = -1;
    if (surfaceDistance(from, s) > 0)
      for (int i = 1; i <= kSteps && sampled < 0; ++i)
        if (surfaceDistance(from + motion * (btScalar(i) / kSteps), s) <= 0) sampled = btScalar(i) / kSteps;
    SweepHit hit;
    const bool got = ray(s, from, motion, hit);
    const btScalar step = 1.0f / kSteps;
    if (sampled < 0) {
      // Only a graze the samples stepped over may be found.
      if (got) {
        EXPECT_NEAR(surfaceDistance(hit.point, s), 0, 1e-3f) << n;
      }
      continue;
    }
    ++hits;
    ASSERT_TRUE(got) << n << ": the samples enter the shape at " << sampled;
    // The true entry lies after the last sample outside and no later than the first one inside, so
    // it can be one step earlier than the sampled value but not later.
    EXPECT_GE(hit.fraction, sampled - step - 1e-5f) << n;
    EXPECT_LE(hit.fraction, sampled + 1e-5f) << n;
    EXPECT_NEAR(surfaceDistance(hit.point, s), 0, 1e-3f) << n;
    EXPECT_LT(hit.normal.dot(motion), 0) << n << ": the normal faces the ray";
  }
  // Rays that miss check little, so enough of the 600 must really enter a shape.
  EXPECT_GT(hits, 150) << "the cases exercise hits";
}

}  // namespace
}  // namespace fh::narrow
