#pragma once
// Perspective cameras. Every enabled camera of an active object renders, in increasing `depth`
// (the later ones draw over the earlier). The view looks along the object's forward (+z) axis.
//
// Screen coordinates are pixels of the drawable area with the origin at the bottom-left corner and
// +y up; z is the distance in front of the camera along its forward axis.
#include <string>
#include <vector>

#include "engine/core/reflect.h"

namespace fh {

enum class ClearMode { Color, Depth, Nothing };

class Camera : public Component {
  FH_COMPONENT(Camera, Component)
public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 200;
  float depth = 0;
  std::string clearFlags = "color";  // "color" (colour and depth), "depth", "nothing"
  Color backgroundColor{0.53f, 0.72f, 0.86f, 1};
  int cullingMask = -1;  // bit per layer; draws objects whose layer bit is set

  ClearMode clearMode() const;
  float aspect() const;  // of the screen
  Mat4 viewMatrix() const;
  Mat4 projectionMatrix() const { return projectionMatrix(aspect()); }
  Mat4 projectionMatrix(float aspect) const;
  Mat4 viewProjectionMatrix() const { return projectionMatrix() * viewMatrix(); }

  Vec3 worldToViewportPoint(Vec3 world) const;  // x, y in 0..1 across the screen
  Vec3 worldToScreenPoint(Vec3 world) const;    // pixels
  // The world point at distance z in front of the camera under screen pixel (x, y).
  Vec3 screenToWorldPoint(Vec3 screen) const;
  bool sees(int layer) const { return (cullingMask >> layer) & 1; }

  void onEnabled() override;
  void onDisabled() override;
  void onDestroyed() override { onDisabled(); }

  // Enabled cameras of active objects, in drawing order (depth, then age).
  static std::vector<Camera*> allCameras();
  // The camera tagged "MainCamera", else the first in drawing order; none when there is none.
  static Camera* main();
  static void reflect(Reflect<Camera>& r);
};

}  // namespace fh
