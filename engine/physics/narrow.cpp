#include "engine/physics/narrow.h"

#include <algorithm>
#include <cmath>

namespace fh::narrow {

namespace {

constexpr btScalar kTiny = 1e-12f;

// Closest points of segments [p1, q1] and [p2, q2]; returns the squared distance.
btScalar segmentSegment(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2,
                        btVector3& c1, btVector3& c2) {
  const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const btScalar a = d1.dot(d1), e = d2.dot(d2), f = d2.dot(r);
  btScalar s = 0, t = 0;
  if (a <= kTiny && e <= kTiny) {
    // two points
  } else if (a <= kTiny) {
    t = std::clamp(f / e, btScalar(0), btScalar(1));
  } else {
    const btScalar c = d1.dot(r);
    if (e <= kTiny) {
      s = std::clamp(-c / a, btScalar(0), btScalar(1));
    } else {
      const btScalar b = d1.dot(d2);
      const btScalar denom = a * e - b * b;
      s = denom > kTiny ? std::clamp((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, btScalar(0), btScalar(1));
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, btScalar(0), btScalar(1));
      }
    }
  }
  c1 = p1 + d1 * s;
  c2 = p2 + d2 * t;
  return (c1 - c2).length2();
}

btVector3 clampToBox(const btVector3& p, const btVector3& h) {
  return {std::clamp(p.x(), -h.x(), h.x()), std::clamp(p.y(), -h.y(), h.y()), std::clamp(p.z(), -h.z(), h.z())};
}

// Closest points of segment [a, a + d] and the box [-h, h], all in the box's frame. The squared
// distance is convex and quadratic between the parameters where the segment crosses a face
// plane, so the minimum is at one of those or at the stationary point of one piece.
btScalar segmentBoxLocal(const btVector3& a, const btVector3& d, const btVector3& h, btVector3& onSegment,
                         btVector3& onBox) {
  btScalar ts[8];
  int n = 0;
  ts[n++] = 0;
  ts[n++] = 1;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) <= kTiny) continue;
    for (btScalar c : {-h[i], h[i]}) {
      btScalar t = (c - a[i]) / d[i];
      if (t > 0 && t < 1) ts[n++] = t;
    }
  }
  for (int i = 1; i < n; ++i)  // at most eight: insertion sort
    for (int j = i; j > 0 && ts[j] < ts[j - 1]; --j) std::swap(ts[j], ts[j - 1]);
  btScalar best = BT_LARGE_FLOAT;
  auto consider = [&](btScalar t) {
    btVector3 p = a + d * t;
    btVector3 q = clampToBox(p, h);
    btScalar d2 = (p - q).length2();
    if (d2 < best) {
      best = d2;
      onSegment = p;
      onBox = q;
    }
  };
  for (int k = 0; k < n; ++k) {
    consider(ts[k]);
    if (k + 1 == n || ts[k + 1] <= ts[k]) continue;
    const btScalar t0 = ts[k], t1 = ts[k + 1];
    const btVector3 mid = a + d * ((t0 + t1) * 0.5f);
    btScalar num = 0, den = 0;
    for (int i = 0; i < 3; ++i) {
      btScalar c;
      if (mid[i] > h[i]) c = h[i];
      else if (mid[i] < -h[i]) c = -h[i];
      else continue;
      num += d[i] * (c - a[i]);
      den += d[i] * d[i];
    }
    if (den > kTiny) {
      btScalar t = num / den;
      if (t > t0 && t < t1) consider(t);
    }
  }
  return best;
}

btScalar segmentBox(const btVector3& p, const btVector3& q, const Shape& box, btVector3& onSegment, btVector3& onBox) {
  // v * basis is basisᵀ v: world to box frame.
  const btVector3 a = (p - box.center) * box.basis;
  const btVector3 d = (q - p) * box.basis;
  btVector3 ls(a), lb(0, 0, 0);
  btScalar d2 = segmentBoxLocal(a, d, box.half, ls, lb);
  onSegment = box.center + box.basis * ls;
  onBox = box.center + box.basis * lb;
  return d2;
}

// Separating axis test of two boxes; touching within `tolerance` counts as overlapping.
bool boxesOverlap(const Shape& A, const Shape& B, btScalar tol) {
  btScalar R[3][3], AbsR[3][3];
  btVector3 a[3], b[3];
  for (int i = 0; i < 3; ++i) {
    a[i] = A.basis.getColumn(i);
    b[i] = B.basis.getColumn(i);
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      R[i][j] = a[i].dot(b[j]);
      AbsR[i][j] = std::fabs(R[i][j]) + 1e-6f;
    }
  const btVector3 d = B.center - A.center;
  const btScalar t[3] = {d.dot(a[0]), d.dot(a[1]), d.dot(a[2])};
  const btVector3& ha = A.half;
  const btVector3& hb = B.half;
  for (int i = 0; i < 3; ++i) {
    btScalar ra = ha[i], rb = hb[0] * AbsR[i][0] + hb[1] * AbsR[i][1] + hb[2] * AbsR[i][2];
    if (std::fabs(t[i]) > ra + rb + tol) return false;
  }
  for (int j = 0; j < 3; ++j) {
    btScalar ra = ha[0] * AbsR[0][j] + ha[1] * AbsR[1][j] + ha[2] * AbsR[2][j], rb = hb[j];
    if (std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + rb + tol) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      // Axis a[i] x b[j]; its length scales the tolerance.
      btScalar ra = ha[i1] * AbsR[i2][j] + ha[i2] * AbsR[i1][j];
      btScalar rb = hb[j1] * AbsR[i][j2] + hb[j2] * AbsR[i][j1];
      btScalar dist = std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]);
      btScalar axisLength = std::sqrt(std::max(btScalar(0), 1 - R[i][j] * R[i][j]));
      if (dist > ra + rb + tol * axisLength) return false;
    }
  }
  return true;
}

btScalar roundRadius(const Shape& s) { return s.kind == Shape::Kind::Round ? s.radius : 0; }

}  // namespace

bool describe(const btCollisionShape* shape, const btTransform& tr, Shape& out) {
  if (!shape) return false;
  switch (shape->getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
      out.kind = Shape::Kind::Round;
      out.a = out.b = tr.getOrigin();
      out.radius = static_cast<const btSphereShape*>(shape)->getRadius();
      return true;
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* c = static_cast<const btCapsuleShape*>(shape);
      const btVector3 axis = tr.getBasis().getColumn(c->getUpAxis()) * c->getHalfHeight();
      out.kind = Shape::Kind::Round;
      out.a = tr.getOrigin() - axis;
      out.b = tr.getOrigin() + axis;
      out.radius = c->getRadius();
      return true;
    }
    case BOX_SHAPE_PROXYTYPE:
      out.kind = Shape::Kind::Box;
      out.center = tr.getOrigin();
      out.basis = tr.getBasis();
      out.half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      return true;
    default:
      return false;
  }
}

btScalar coreDistance2(const Shape& s, const Shape& t, btVector3& onS, btVector3& onT) {
  if (s.kind == Shape::Kind::Round && t.kind == Shape::Kind::Round) return segmentSegment(s.a, s.b, t.a, t.b, onS, onT);
  if (s.kind == Shape::Kind::Round) return segmentBox(s.a, s.b, t, onS, onT);
  return segmentBox(t.a, t.b, s, onT, onS);
}

bool overlaps(const Shape& s, const Shape& t, btScalar tolerance) {
  if (s.kind == Shape::Kind::Box && t.kind == Shape::Kind::Box) return boxesOverlap(s, t, tolerance);
  btVector3 p, q;
  const btScalar reach = roundRadius(s) + roundRadius(t) + tolerance;
  return coreDistance2(s, t, p, q) <= reach * reach;
}

SweepResult sweep(const Shape& mover, const btVector3& motion, const Shape& other, SweepHit& hit) {
  // Newton steps on the gap between the surfaces: the gap is convex along a straight motion,
  // so stepping to where its tangent reaches zero never passes the first contact.
  constexpr btScalar kContact = 1e-5f;
  constexpr int kIterations = 32;
  const btScalar reach = mover.radius + roundRadius(other);
  Shape m = mover;
  btScalar t = 0;
  for (int i = 0; i < kIterations; ++i) {
    m.a = mover.a + motion * t;
    m.b = mover.b + motion * t;
    btVector3 pm, po;
    const btScalar d = std::sqrt(coreDistance2(m, other, pm, po));
    const btScalar gap = d - reach;
    if (d < 1e-6f) return SweepResult::Degenerate;
    const btVector3 n = (pm - po) / d;
    const btScalar closing = -n.dot(motion);  // how fast the gap shrinks here, per unit fraction
    if (gap <= kContact || (i + 1 == kIterations && closing > kTiny)) {
      hit.fraction = t;
      hit.normal = n;
      hit.point = po + n * roundRadius(other);
      return SweepResult::Hit;
    }
    if (closing <= kTiny) return SweepResult::Miss;
    t += gap / closing;
    if (t > 1) return SweepResult::Miss;
  }
  return SweepResult::Miss;
}

namespace {

// Distance along the unit direction `dir` at which the ray from `o` enters the sphere; the ray
// starts outside it.
bool raySphere(const btVector3& o, const btVector3& dir, const btVector3& c, btScalar r, btScalar& t) {
  const btVector3 oc = o - c;
  const btScalar b = oc.dot(dir), k = oc.length2() - r * r;
  const btScalar h = b * b - k;
  if (h < 0) return false;
  t = -b - std::sqrt(h);
  return t >= 0;
}

}  // namespace

bool ray(const Shape& shape, const btVector3& from, const btVector3& motion, SweepHit& hit) {
  const btScalar len = motion.length();
  if (len <= kTiny) return false;
  const btVector3 dir = motion / len;
  if (shape.kind == Shape::Kind::Box) {
    // Slabs, in the box's frame; the face entered last is the one hit.
    const btVector3 o = (from - shape.center) * shape.basis, d = motion * shape.basis;  // into the box frame
    btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
      const btScalar h = shape.half[i];
      if (std::fabs(d[i]) <= kTiny) {
        if (o[i] < -h || o[i] > h) return false;
        continue;
      }
      btScalar t0 = (-h - o[i]) / d[i], t1 = (h - o[i]) / d[i];
      if (t0 > t1) std::swap(t0, t1);
      if (t0 > enter) enter = t0, axis = i;
      leave = std::min(leave, t1);
    }
    if (axis < 0 || enter <= 0 || enter > leave || enter > 1) return false;
    btVector3 n(0, 0, 0);
    n[axis] = d[axis] > 0 ? -1 : 1;
    hit.fraction = enter;
    hit.normal = shape.basis * n;
    hit.point = from + motion * enter;
    return true;
  }
  // A sphere or capsule: the earliest entry into its middle (a cylinder between the ends) or
  // one of its end spheres.
  btVector3 onCore, onRay;
  if (segmentSegment(shape.a, shape.b, from, from, onCore, onRay) <= shape.radius * shape.radius) return false;
  btScalar best = BT_LARGE_FLOAT, t;
  if (raySphere(from, dir, shape.a, shape.radius, t)) best = std::min(best, t);
  if (raySphere(from, dir, shape.b, shape.radius, t)) best = std::min(best, t);
  const btVector3 ba = shape.b - shape.a, oa = from - shape.a;
  const btScalar baba = ba.length2();
  if (baba > kTiny) {
    const btScalar bard = ba.dot(dir), baoa = ba.dot(oa), rdoa = dir.dot(oa), oaoa = oa.length2();
    const btScalar a = baba - bard * bard;
    if (a > kTiny) {
      const btScalar b = baba * rdoa - baoa * bard;
      const btScalar c = baba * oaoa - baoa * baoa - shape.radius * shape.radius * baba;
      const btScalar h = b * b - a * c;
      if (h >= 0) {
        t = (-b - std::sqrt(h)) / a;
        const btScalar y = baoa + t * bard;
        if (t >= 0 && y > 0 && y < baba) best = std::min(best, t);
      }
    }
  }
  if (best > len || best <= 0) return false;
  hit.fraction = best / len;
  hit.point = from + dir * best;
  segmentSegment(shape.a, shape.b, hit.point, hit.point, onCore, onRay);
  const btVector3 out = hit.point - onCore;
  hit.normal = out.length2() > kTiny ? out.normalized() : -dir;
  return true;
}

}  // namespace fh::narrow
