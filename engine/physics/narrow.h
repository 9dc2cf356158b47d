#pragma once
// Internal: exact closest-point tests for the three shapes the world holds (box, sphere,
// capsule), used instead of the general convex solvers for the per-step trigger overlaps and
// for the character controller's sweeps. Only engine/physics includes this.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wdeprecated-copy"
#include <btBulletCollisionCommon.h>
#pragma GCC diagnostic pop

namespace fh::narrow {

// A shape placed in the world: spheres and capsules are a core segment (a == b for a sphere)
// grown by a radius; a box is a centre, three unit axes and half extents.
struct Shape {
  enum class Kind { Round, Box } kind = Kind::Round;
  btVector3 a, b;     // core segment, world
  btScalar radius = 0;
  btVector3 center;   // box
  btMatrix3x3 basis;  // box axes (columns), world
  btVector3 half;     // box half extents
};

// False for shape types this file does not know (the caller falls back to the general solver).
bool describe(const btCollisionShape* shape, const btTransform& tr, Shape& out);

// Squared distance between the cores of two shapes (for boxes: the solid box), with the closest
// points. Not for two boxes.
btScalar coreDistance2(const Shape& s, const Shape& t, btVector3& onS, btVector3& onT);

// Whether two shapes overlap or lie within `tolerance` of each other.
bool overlaps(const Shape& s, const Shape& t, btScalar tolerance);

// Earliest contact of `mover` translated by `motion` (fraction 0..1) with the static `other`.
struct SweepHit {
  btScalar fraction = 1;
  btVector3 normal;  // out of `other`, towards the mover
  btVector3 point;   // on the surface of `other`
};
enum class SweepResult { Miss, Hit, Degenerate };  // degenerate: the cores already intersect
SweepResult sweep(const Shape& mover, const btVector3& motion, const Shape& other, SweepHit& hit);

// Where the ray from `from` along `motion` (fraction 0..1) enters the shape. False when it
// misses, and when it starts inside or on the shape (it does not hit what it leaves).
bool ray(const Shape& shape, const btVector3& from, const btVector3& motion, SweepHit& hit);

}  // namespace fh::narrow
