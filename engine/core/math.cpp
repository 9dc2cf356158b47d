/*
 * Colour parsing, quaternion rotations and 4x4 matrices for a world with y up and z forward.
 * Angles enter and leave in degrees and are turned into radians inside. Matrices are stored as
 * m[column][row] and multiply column vectors, so in a product the right-hand factor acts first, as
 * it does for quaternions. The matrix builders write only the entries that differ from a default
 * Mat4, which they need to be the identity. Rotations and view matrices meet in lookAt, which
 * inverts a camera pose built from lookRotation.
 */
#include "engine/core/math.h"

#include <algorithm>
#include <cstdio>

namespace fh {

// Accepts 6 or 8 hex digits with an optional '#'. Anything else gives opaque magenta and sets *ok
// to false; ok may be null. "#FF8000" reads as 255, 128, 0 and keeps the preset alpha 255, giving
// (1, 0.502, 0, 1).
Color Color::fromHex(const std::string& hex, bool* ok) {
  auto fail = [&] {
    if (ok) *ok = false;
    return Color{1, 0, 1, 1};
  };
  std::string h = hex;
  if (!h.empty() && h[0] == '#') h = h.substr(1);
  if (h.size() != 6 && h.size() != 8) return fail();
  unsigned v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < h.size() / 2; ++i) {
    unsigned byte = 0;
    for (int k = 0; k < 2; ++k) {
      char c = h[i * 2 + k];
      byte <<= 4;
      if (c >= '0' && c <= '9') byte |= unsigned(c - '0');
      else if (c >= 'a' && c <= 'f') byte |= unsigned(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') byte |= unsigned(c - 'A' + 10);
      else return fail();
    }
    v[i] = byte;
  }
  if (ok) *ok = true;
  return {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
}

// A quaternion holds half the angle: 90 degrees about up gives sin and cos of 45, so (0, 0.7071,
// 0, 0.7071).
Quat Quat::angleAxis(float degrees, Vec3 axis) {
  Vec3 a = axis.normalized();
  float h = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(h);
  return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

Quat Quat::euler(Vec3 d) {
  // z first, then x, then y: q = qy * qx * qz.
  return angleAxis(d.y, Vec3::up()) * angleAxis(d.x, Vec3::right()) * angleAxis(d.z, Vec3::forward());
}

Quat Quat::normalized() const {
  float l = std::sqrt(x * x + y * y + z * z + w * w);
  // A length near zero has no direction to keep, and dividing by it would give infinities or NaN.
  if (l < 1e-12f) return identity();
  return {x / l, y / l, z / l, w / l};
}

// Brings an angle into 0 to 360. fmod keeps the sign, so -450 first becomes -90 and then 270.
static float wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  if (a >= 360.0f - 1e-4f) a = 0;  // keep 359.99999 from reading back as 360
  return a;
}

// Gives one of the triples that euler() turns back into the same rotation, not always the one it
// was made from. x comes from asin, so it lies within 90 degrees of zero before wrapping: (120, 0,
// 0) reads back as (60, 180, 180).
Vec3 Quat::eulerAngles() const {
  // Rotation matrix of q = Ry * Rx * Rz; read x from row 1 column 2, then y and z.
  Quat q = normalized();
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  // m[row][col]
  float m02 = 2 * (xz + wy), m12 = 2 * (yz - wx), m22 = 1 - 2 * (xx + yy);
  float m10 = 2 * (xy + wz), m11 = 1 - 2 * (xx + zz);
  float m00 = 1 - 2 * (yy + zz), m20 = 2 * (xz - wy);
  // Rounding can push the value slightly past 1, where asin would return NaN.
  float sx = std::clamp(-m12, -1.0f, 1.0f);
  float ex = std::asin(sx);
  float ey, ez;
  // m02, m22, m10 and m11 all carry the factor cos x, so near x = 90 degrees they shrink to noise
  // and atan2 can no longer split y from z.
  if (std::fabs(sx) < 0.99999f) {
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    // Gimbal lock: fold z into y.
    ey = std::atan2(-m20, m00);
    ez = 0;
  }
  return {wrap360(ex * kRad2Deg), wrap360(ey * kRad2Deg), wrap360(ez * kRad2Deg)};
}

// Builds the rotation that takes z to forward and keeps y as near to up as it can, through an
// orthonormal basis turned into a quaternion. A zero forward gives identity.
Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.normalized();
  if (f.lengthSquared() < 1e-12f) return identity();
  Vec3 r = cross(up, f);
  if (r.lengthSquared() < 1e-12f) {
    // Looking straight up or down: pick any right axis.
    r = cross(Vec3::forward(), f);
    // Still zero when f itself lies along the z axis, which happens if up was given along z too.
    if (r.lengthSquared() < 1e-12f) r = Vec3::right();
  }
  r = r.normalized();
  Vec3 u = cross(f, r);
  // Columns are r, u, f.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  // In each branch s is four times the component set to 0.25 * s. Choosing a component that is
  // clearly nonzero keeps the divisions stable. For forward = +x the trace is 1 and s is 2.828,
  // giving y = w = 0.7071, a turn of 90 degrees about up.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

// Expects unit quaternions. t is not clamped, so values outside 0 to 1 extrapolate.
Quat Quat::slerp(Quat a, Quat b, float t) {
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation; flipping b makes the blend take the shorter way round.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // For nearly equal rotations sin(th) approaches zero, so a normalized linear blend replaces the
  // division below. It also keeps rounding above 1 away from acos.
  if (d > 0.9995f) {
    Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return r.normalized();
  }
  float th = std::acos(d);
  float s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float angleBetween(Quat a, Quat b) {
  // atan2 of the relative rotation stays precise for tiny angles, where acos does not.
  Quat d = a.normalized().inverse() * b.normalized();
  float v = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // fabs treats q and -q alike, which keeps the result between 0 and 180 degrees.
  return 2.0f * std::atan2(v, std::fabs(d.w)) * kRad2Deg;
}

Mat4 Mat4::translation(Vec3 t) {
  Mat4 r;
  r.m[3][0] = t.x;
  r.m[3][1] = t.y;
  r.m[3][2] = t.z;
  return r;
}

// Needs a unit quaternion: the 1 - 2 * (...) terms are a pure rotation only at length 1.
Mat4 Mat4::rotation(Quat q) {
  Mat4 r;
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  r.m[0][0] = 1 - 2 * (yy + zz);
  r.m[0][1] = 2 * (xy + wz);
  r.m[0][2] = 2 * (xz - wy);
  r.m[1][0] = 2 * (xy - wz);
  r.m[1][1] = 1 - 2 * (xx + zz);
  r.m[1][2] = 2 * (yz + wx);
  r.m[2][0] = 2 * (xz + wy);
  r.m[2][1] = 2 * (yz - wx);
  r.m[2][2] = 1 - 2 * (xx + yy);
  return r;
}

Mat4 Mat4::scaling(Vec3 s) {
  Mat4 r;
  r.m[0][0] = s.x;
  r.m[1][1] = s.y;
  r.m[2][2] = s.z;
  return r;
}

// Equals translation * rotation * scaling without the two products; scaling on the right just
// multiplies the columns. With scale 2, a turn of 90 degrees about up and translation (5, 0, 0),
// the point (0, 0, 1) goes to (0, 0, 2), (2, 0, 0) and then (7, 0, 0).
Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) {
  Mat4 r = rotation(q);
  for (int i = 0; i < 3; ++i) {
    r.m[0][i] *= s.x;
    r.m[1][i] *= s.y;
    r.m[2][i] *= s.z;
  }
  r.m[3][0] = t.x;
  r.m[3][1] = t.y;
  r.m[3][2] = t.z;
  return r;
}

// The camera looks along +z; depth n maps to -1 and f to 1 after the divide by w. With n = 1 and f
// = 3 the entries are 2 and -3, so z = 1 gives -1 and z = 3 gives 3 / 3 = 1. n and f must differ.
Mat4 Mat4::perspective(float fovY, float aspect, float n, float f) {
  Mat4 r;
  float t = 1.0f / std::tan(fovY * kDeg2Rad * 0.5f);
  r.m[0][0] = t / aspect;
  r.m[1][1] = t;
  r.m[2][2] = (f + n) / (f - n);
  r.m[2][3] = 1.0f;
  r.m[3][2] = -2.0f * f * n / (f - n);
  // Clears the identity's 1, so that w is exactly the view depth z.
  r.m[3][3] = 0;
  return r;
}

// Maps each range linearly to -1..1, so no range may be empty. For l = 0 and rt = 800, x = 400
// lands on 0.
Mat4 Mat4::orthographic(float l, float rt, float b, float t, float n, float f) {
  Mat4 r;
  r.m[0][0] = 2 / (rt - l);
  r.m[1][1] = 2 / (t - b);
  r.m[2][2] = 2 / (f - n);
  r.m[3][0] = -(rt + l) / (rt - l);
  r.m[3][1] = -(t + b) / (t - b);
  r.m[3][2] = -(f + n) / (f - n);
  return r;
}

// The view matrix undoes the camera's own placement, hence the inverse of its pose. If target
// equals eye, the rotation is identity.
Mat4 Mat4::lookAt(Vec3 eye, Vec3 target, Vec3 up) {
  Quat q = Quat::lookRotation(target - eye, up);
  return (translation(eye) * rotation(q)).inverse();
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[k][row] * o.m[c][k];
      r.m[c][row] = s;
    }
  return r;
}

Vec4 Mat4::transform(Vec4 v) const {
  return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z + m[3][0] * v.w,
          m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z + m[3][1] * v.w,
          m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z + m[3][2] * v.w,
          m[0][3] * v.x + m[1][3] * v.y + m[2][3] * v.z + m[3][3] * v.w};
}

Vec3 Mat4::transformPoint(Vec3 p) const {
  Vec4 r = transform({p.x, p.y, p.z, 1});
  // Only projective matrices need the divide; with w = 0 the coordinates are returned undivided.
  if (r.w != 0 && r.w != 1) return {r.x / r.w, r.y / r.w, r.z / r.w};
  return {r.x, r.y, r.z};
}

// w = 0 leaves translation out. Scale still applies, so the result need not be unit length.
Vec3 Mat4::transformDirection(Vec3 d) const {
  Vec4 r = transform({d.x, d.y, d.z, 0});
  return {r.x, r.y, r.z};
}

// Computes the cofactors, already transposed, and divides them by the determinant.
Mat4 Mat4::inverse() const {
  const float* a = data();
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Mat4 r;
  // A matrix treated as singular returns the default Mat4, with no error signal. The limit is
  // absolute, so a uniform scale of 1e-7, with determinant 1e-21, falls under it.
  if (std::fabs(det) < 1e-20f) return r;
  float id = 1.0f / det;
  float* out = &r.m[0][0];
  for (int i = 0; i < 16; ++i) out[i] = inv[i] * id;
  return r;
}

// %g keeps six significant digits, so the text is for reading and may not restore the exact
// floats.
std::string toString(Vec3 v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%g, %g, %g)", v.x, v.y, v.z);
  return buf;
}

std::string toString(Vec2 v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%g, %g)", v.x, v.y);
  return buf;
}

}  // namespace fh
