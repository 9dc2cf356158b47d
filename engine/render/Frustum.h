#pragma once
// The clip volume of a view-projection as six planes, for skipping meshes the camera cannot see.
#include <cmath>

#include "engine/core/math.h"

namespace fh {

struct Frustum {
  Vec4 planes[6];  // left, right, bottom, top, near, far; normals point inwards

  explicit Frustum(const Mat4& viewProj) {
    auto row = [&](int i) { return Vec4{viewProj.m[0][i], viewProj.m[1][i], viewProj.m[2][i], viewProj.m[3][i]}; };
    Vec4 w = row(3);
    for (int i = 0; i < 3; ++i) {
      Vec4 r = row(i);
      planes[2 * i] = {w.x + r.x, w.y + r.y, w.z + r.z, w.w + r.w};
      planes[2 * i + 1] = {w.x - r.x, w.y - r.y, w.z - r.z, w.w - r.w};
    }
  }

  // False only when the sphere lies wholly outside one plane (a sphere near a corner may pass).
  bool seesSphere(Vec3 centre, float radius) const {
    for (const Vec4& p : planes) {
      float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      if (p.x * centre.x + p.y * centre.y + p.z * centre.z + p.w < -radius * len) return false;
    }
    return true;
  }
};

}  // namespace fh
