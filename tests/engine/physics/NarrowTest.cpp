#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/physics/narrow.h"

namespace fh::narrow {
namespace {

Shape sphere(btVector3 c, btScalar r) {
  Shape s;
  s.a = s.b = c;
  s.radius = r;
  return s;
}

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
  q.setEulerZYX(roll * SIMD_RADS_PER_DEG, yaw * SIMD_RADS_PER_DEG, 0);
  s.basis.setRotation(q);
  return s;
}

// Distance from a point to a box, the slow obvious way.
btScalar pointBox(const btVector3& p, const Shape& b) {
  btVector3 l = (p - b.center) * b.basis;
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
    for (int i = 0; i <= 4000; ++i) sampled = std::min(sampled, pointBox(p + (q - p) * (i / 4000.0f), b));
    btVector3 onSegment, onBox;
    const btScalar exact = std::sqrt(coreDistance2(capsule(p, q, 0.1f), b, onSegment, onBox));
    EXPECT_LE(exact, sampled + 1e-4f) << n;
    EXPECT_GE(exact, sampled - 2e-3f) << n << ": closer than any point of the segment";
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
  const btVector3 unit(0.5f, 0.5f, 0.5f);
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
    EXPECT_EQ(overlaps(c.s, c.t, 1e-5f), c.overlapping) << c.name;
    EXPECT_EQ(overlaps(c.t, c.s, 1e-5f), c.overlapping) << c.name << " (swapped)";
  }
}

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
    EXPECT_NEAR(hit.normal.dot(c.normal), 1, 1e-3f) << c.name;
  }
}

TEST(NarrowTest, SweepLeavingATouchReportsAnOutwardNormal) {
  // Resting on a floor and stepping up and away: a hit at the start whose normal the mover
  // does not go into (the controller skips those).
  const Shape hero = capsule({0, 0.5f, 0}, {0, 1.5f, 0}, 0.5f);
  SweepHit hit;
  ASSERT_EQ(sweep(hero, {1, 0.5f, 0}, box({0, -0.5f, 0}, {10, 0.5f, 10}), hit), SweepResult::Hit);
  EXPECT_EQ(hit.fraction, 0);
  EXPECT_GE(hit.normal.dot(btVector3(1, 0.5f, 0)), 0);
}

TEST(NarrowTest, CoresCrossingAreDegenerate) {
  SweepHit hit;
  const Shape a = capsule({0, 0.5f, 0}, {0, 1.5f, 0}, 0.5f);
  EXPECT_EQ(sweep(a, {1, 0, 0}, capsule({0, 0.5f, 0}, {0, 1.5f, 0}, 0.5f), hit), SweepResult::Degenerate);
  EXPECT_EQ(sweep(a, {1, 0, 0}, box({0, 1, 0}, {1, 1, 1}), hit), SweepResult::Degenerate);
}

}  // namespace
}  // namespace fh::narrow
