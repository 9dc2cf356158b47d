#pragma once
// Canvas space and the conversions between the world, the screen, the window and the canvases.
//
// Canvas space: reference height 1560 units scaled to the window's height, width following the
// window's aspect (720 on a 720 x 1560 portrait screen), origin at the centre, +y up. Both canvases
// sit at the world origin with scale 1, so a UI object's world position is its canvas position.
//
// Window pixels: origin top-left, +y down (the input service and the script runner).
// Screen pixels: origin bottom-left, +y up (cameras, Camera::worldToScreenPoint).
#include "engine/core/math.h"

namespace fh {

class Camera;
class GameObject;

// A 2D affine map: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vec2 applyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  Affine2 operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d, a * o.tx + c * o.ty + tx,
            b * o.tx + d * o.ty + ty};
  }
  float determinant() const { return a * d - b * c; }
  // False when the map flattens everything (a scale of 0 somewhere): nothing can be hit or seen.
  bool invertible() const { return determinant() > 1e-12f || determinant() < -1e-12f; }
  Affine2 inverse() const;
  static Affine2 translation(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static Affine2 scaling(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
  // The xy part of a transform's local matrix (position, rotation about any axis seen from the
  // front, scale).
  static Affine2 fromLocal(const class Transform& t);
};

struct UiRect {
  float x = 0, y = 0, w = 0, h = 0;  // x, y: lower-left corner
  float xMax() const { return x + w; }
  float yMax() const { return y + h; }
  Vec2 centre() const { return {x + w * 0.5f, y + h * 0.5f}; }
  // Bounds inclusive: a point on the edge is inside.
  bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  UiRect intersect(const UiRect& o) const;
  bool empty() const { return w <= 0 || h <= 0; }
};

struct UiSpace {
  static constexpr float kReferenceWidth = 720;
  static constexpr float kReferenceHeight = 1560;

  // Window pixels per canvas unit (screen height / 1560).
  static float scale();
  // The canvas's size in units: (screen width / scale, 1560).
  static Vec2 canvasSize();

  static Vec2 windowToCanvas(Vec2 windowPx);
  static Vec2 canvasToWindow(Vec2 canvasPoint);
  static Vec2 screenToCanvas(Vec2 screenPx);
  static Vec2 canvasToScreen(Vec2 canvasPoint);

  // A world point seen through a camera, in canvas coordinates (health bars and floating texts
  // over 3D characters). A point on the camera's axis of view lands at (0, 0).
  static Vec2 worldToCanvas(const Camera& camera, Vec3 worldPoint);
  // The pointer (primary, this frame) in the local coordinates of a canvas object (the main one
  // when none is given).
  static Vec2 pointerToCanvas(const GameObject* canvas = nullptr);
  // Window or screen point to the world point on the UI plane (z = 0).
  static Vec3 windowToUiWorld(Vec2 windowPx);
  static Vec3 screenToUiWorld(Vec2 screenPx);

  // Bounds inclusive: true when p lies in the rectangle of that size centred on centre.
  static bool pointInRect(Vec2 p, Vec2 centre, Vec2 size);
  // The pointer lies in the rectangle centred on content's local position with content's rect
  // size (bounds inclusive); false when content has no rectangle.
  static bool pointerIsInContent(const GameObject* canvas, const GameObject& content);

  // Height of the notch at the top, in window pixels and in canvas units.
  static int safeAreaTopPx();
  static float safeAreaTopUnits();
};

}  // namespace fh
