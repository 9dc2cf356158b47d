/*
 * Converts points between window, screen, world and canvas space, and supplies the affine and
 * rectangle arithmetic the layout is built on. The conversions share one factor, scale(), read
 * from the current window height on each call, so results follow a resize. Window y runs down and
 * is subtracted from the half height, while screen y runs up and has the half height subtracted
 * from it.
 */
#include "engine/ui/UiSpace.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace fh {

// Inverts the 2x2 part, then picks the translation that sends (tx, ty) back to the origin: scale 2
// with tx 10 becomes scale 0.5 with tx -5. A zero determinant yields the all-zero map, which sends
// every point to (0, 0).
Affine2 Affine2::inverse() const {
  float det = determinant();
  if (det == 0) return {0, 0, 0, 0, 0, 0};
  float inv = 1.0f / det;
  Affine2 r{d * inv, -b * inv, -c * inv, a * inv, 0, 0};
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  return r;
}

Affine2 Affine2::fromLocal(const Transform& t) {
  Vec3 p = t.localPosition();
  Vec3 s = t.localScale();
  Quat q = t.localRotation();
  Affine2 m;
  if (q.x == 0 && q.y == 0 && q.z == 0) {
    m = {s.x, 0, 0, s.y, p.x, p.y};
  } else {
    // Columns of R*S seen from the front (x and y parts only).
    Vec3 cx = q * Vec3{s.x, 0, 0};
    // Depth is dropped, so turning 60 degrees about y halves the width seen.
    Vec3 cy = q * Vec3{0, s.y, 0};
    m = {cx.x, cx.y, cy.x, cy.y, p.x, p.y};
  }
  return m;
}

UiRect UiRect::intersect(const UiRect& o) const {
  float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
  // Disjoint rectangles get size 0 instead of a negative one: spans 0..10 and 20..30 give x 20,
  // width 0, which empty() reports.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// A window 780 pixels high gives 0.5; width has no influence.
float UiSpace::scale() { return static_cast<float>(Screen::height()) / kReferenceHeight; }

Vec2 UiSpace::canvasSize() { return {static_cast<float>(Screen::width()) / scale(), kReferenceHeight}; }

Vec2 UiSpace::windowToCanvas(Vec2 w) {
  float s = scale();
  return {(w.x - static_cast<float>(Screen::width()) * 0.5f) / s, (static_cast<float>(Screen::height()) * 0.5f - w.y) / s};
}

Vec2 UiSpace::canvasToWindow(Vec2 c) {
  float s = scale();
  return {static_cast<float>(Screen::width()) * 0.5f + c.x * s, static_cast<float>(Screen::height()) * 0.5f - c.y * s};
}

Vec2 UiSpace::screenToCanvas(Vec2 sp) {
  float s = scale();
  return {(sp.x - static_cast<float>(Screen::width()) * 0.5f) / s, (sp.y - static_cast<float>(Screen::height()) * 0.5f) / s};
}

Vec2 UiSpace::canvasToScreen(Vec2 c) {
  float s = scale();
  return {static_cast<float>(Screen::width()) * 0.5f + c.x * s, static_cast<float>(Screen::height()) * 0.5f + c.y * s};
}

Vec2 UiSpace::worldToCanvas(const Camera& camera, Vec3 worldPoint) {
  Vec3 sp = camera.worldToScreenPoint(worldPoint);
  return screenToCanvas({sp.x, sp.y});
}

namespace {
// Canvas space to the local space of a canvas object (identity for canvases left at the origin).
Vec2 intoCanvasObject(const GameObject* canvas, Vec2 p) {
  if (!canvas) return p;
  Vec3 l = canvas->transform().inverseTransformPoint(Vec3{p.x, p.y, 0});
  return {l.x, l.y};
}
}  // namespace

// With no canvas given and no main one, the point stays in plain canvas coordinates.
Vec2 UiSpace::pointerToCanvas(const GameObject* canvas) {
  if (!canvas) {
    Canvas* c = Canvas::main();
    canvas = c ? &c->gameObject() : nullptr;
  }
  return intoCanvasObject(canvas, windowToCanvas(Input::mousePosition()));
}

Vec3 UiSpace::windowToUiWorld(Vec2 windowPx) {
  Vec2 c = windowToCanvas(windowPx);
  return {c.x, c.y, 0};
}

Vec3 UiSpace::screenToUiWorld(Vec2 screenPx) {
  Vec2 c = screenToCanvas(screenPx);
  return {c.x, c.y, 0};
}

bool UiSpace::pointInRect(Vec2 p, Vec2 centre, Vec2 size) {
  float hw = size.x * 0.5f, hh = size.y * 0.5f;
  return p.x >= centre.x - hw && p.x <= centre.x + hw && p.y >= centre.y - hh && p.y <= centre.y + hh;
}

bool UiSpace::pointerIsInContent(const GameObject* canvas, const GameObject& content) {
  const auto* rt = content.getComponent<RectTransform>();
  if (!rt) return false;
  // The local position is compared directly with canvas coordinates, so content's own rotation,
  // scale and pivot play no part.
  Vec3 lp = content.transform().localPosition();
  return pointInRect(pointerToCanvas(canvas), {lp.x, lp.y}, rt->size());
}

int UiSpace::safeAreaTopPx() { return Screen::safeAreaTop(); }

float UiSpace::safeAreaTopUnits() { return static_cast<float>(Screen::safeAreaTop()) / scale(); }

}  // namespace fh
