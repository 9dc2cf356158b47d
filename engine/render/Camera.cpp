/*
 * Keeps the drawable's size and turns cameras into matrices and point conversions. An enabled
 * camera enters a process-wide list and leaves it when disabled; allCameras and main work from a
 * sorted copy of that list. Matrices and conversions read the screen size at each call, so a
 * resize needs no cache to be refreshed.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/render/Screen.h"

namespace fh {

namespace {
// The list does not own its cameras: one must leave through onDisabled before its memory goes.
std::vector<Camera*>& cameraRegistry() {
  static std::vector<Camera*> r;
  return r;
}
int g_width = 540, g_height = 1170, g_safeTop = 0;
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }
// Both sides stay at 1 or more, so aspect never divides by zero.
void Screen::setSize(int w, int h) {
  g_width = std::max(1, w);
  g_height = std::max(1, h);
}
int Screen::safeAreaTop() { return g_safeTop; }
void Screen::setSafeAreaTop(int px) { g_safeTop = std::max(0, px); }

FH_REGISTER_COMPONENT(Camera)

void Camera::reflect(Reflect<Camera>& r) {
  r.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClipPlane", &Camera::nearClipPlane)
      .field("farClipPlane", &Camera::farClipPlane)
      .field("depth", &Camera::depth)
      .field("clearFlags", &Camera::clearFlags)
      .field("backgroundColor", &Camera::backgroundColor)
      .field("cullingMask", &Camera::cullingMask);
}

ClearMode Camera::clearMode() const {
  if (clearFlags == "depth") return ClearMode::Depth;
  if (clearFlags == "nothing") return ClearMode::Nothing;
  return ClearMode::Color;
}

float Camera::aspect() const { return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()); }

Mat4 Camera::viewMatrix() const {
  const Transform& t = transform();
  // The object's scale is left out, so scaling it does not distort the view.
  return (Mat4::translation(t.position()) * Mat4::rotation(t.rotation())).inverse();
}

Mat4 Camera::projectionMatrix(float a) const {
  // Near and far can never meet: 0 and 0 become 0.001 and 0.011.
  float n = std::max(0.001f, nearClipPlane);
  float f = std::max(n + 0.01f, farClipPlane);
  return Mat4::perspective(std::clamp(fieldOfView, 1.0f, 179.0f), a, n, f);
}

Vec3 Camera::worldToViewportPoint(Vec3 world) const {
  Vec4 clip = viewProjectionMatrix().transform(Vec4{world.x, world.y, world.z, 1});
  float w = clip.w;
  // A point level with the camera has w near 0; the floor keeps its sign and avoids a division by
  // zero.
  if (std::fabs(w) < 1e-6f) w = w < 0 ? -1e-6f : 1e-6f;
  return {(clip.x / w) * 0.5f + 0.5f, (clip.y / w) * 0.5f + 0.5f, viewMatrix().transformPoint(world).z};
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
  Vec3 v = worldToViewportPoint(world);
  return {v.x * static_cast<float>(Screen::width()), v.y * static_cast<float>(Screen::height()), v.z};
}

Vec3 Camera::screenToWorldPoint(Vec3 s) const {
  float a = aspect();
  // Half the view's height at distance 1, with the same clamp as projectionMatrix so that both
  // agree. At 60 degrees it is about 0.577, so at z = 10 the top edge lies 5.77 above the axis.
  float ty = std::tan(std::clamp(fieldOfView, 1.0f, 179.0f) * kDeg2Rad * 0.5f);
  float nx = s.x / static_cast<float>(Screen::width()) * 2 - 1;
  float ny = s.y / static_cast<float>(Screen::height()) * 2 - 1;
  Vec3 local{nx * ty * a * s.z, ny * ty * s.z, s.z};
  return transform().position() + transform().rotation() * local;
}

void Camera::onEnabled() { cameraRegistry().push_back(this); }

void Camera::onDisabled() {
  auto& r = cameraRegistry();
  // Does nothing when the camera is absent, as when onDestroyed follows onDisabled.
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out = cameraRegistry();
  // Equal depths keep their order of enabling, so a camera switched off and on again comes last
  // among its equals.
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return out;
}

Camera* Camera::main() {
  auto cams = allCameras();
  for (Camera* c : cams)
    if (c->compareTag("MainCamera")) return c;
  return cams.empty() ? nullptr : cams.front();
}

}  // namespace fh
