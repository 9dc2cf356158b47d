#pragma once
// A UI rectangle on top of the object's Transform: size, pivot, anchors and anchored position.
//
// The Transform stays the one place of the position: its local position is the pivot's place
// relative to the parent rectangle's pivot, exactly as for any object, so moving, scaling (scale 0
// hides), rotating and tweening UI objects goes through the Transform. The anchored position is the
// pivot's offset from the anchor reference point inside the parent's rectangle; when the parent's
// rectangle changes size (the canvas on a resize, a bar that grows), the layout pass keeps each
// child's anchored position, moving the Transform.
//
// Template key "rect" (engine/ui/README.md):
//   "rect": {"size": [200, 80], "anchor": [0.5, 0.5], "pivot": [0.5, 0.5], "position": [0, -300]}
#include "engine/core/reflect.h"
#include "engine/ui/UiSpace.h"

namespace fh {

class RectTransform : public Component {
  FH_COMPONENT(RectTransform, Component)
public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  // The size along axes whose anchors coincide; along a stretched axis, what is added to the
  // parent's span (0: exactly the span; -40: 20 units of margin on each side).
  Vec2 sizeDelta{100, 100};

  // The rectangle's size in its own units (before the Transform's scale).
  Vec2 size() const;
  // The size inside a parent rectangle of that size (the layout pass knows it already).
  Vec2 sizeIn(Vec2 parentSize) const {
    if (anchorMin == anchorMax) return sizeDelta;
    return {parentSize.x * (anchorMax.x - anchorMin.x) + sizeDelta.x, parentSize.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
  }
  float width() const { return size().x; }
  float height() const { return size().y; }
  void setSize(Vec2 s);  // keeps the anchors
  void setWidth(float w) { setSize({w, size().y}); }
  void setHeight(float h) { setSize({size().x, h}); }

  Vec2 anchoredPosition() const;
  void setAnchoredPosition(Vec2 p);
  void setAnchors(Vec2 min, Vec2 max) { anchorMin = min, anchorMax = max; }

  // The rectangle in the object's own space: the pivot is the origin.
  UiRect localRect() const;
  // Object space to canvas space through every ancestor below the canvas (scales and rotations
  // included). Identity when the object is not under a canvas.
  Affine2 toCanvas() const;
  // Corners (lower-left, upper-left, upper-right, lower-right) and centre in canvas space.
  void canvasCorners(Vec2 out[4]) const;
  Vec2 canvasCentre() const;
  // The axis-aligned bounds of the rectangle in canvas space.
  UiRect canvasBounds() const;
  // The object carrying the Canvas this rectangle belongs to; none outside canvases.
  GameObject* canvasObject() const;
  // True when a canvas point falls on the rectangle (bounds inclusive); false when hidden by a
  // scale of 0.
  bool containsCanvasPoint(Vec2 p) const;

  // Where the pivot sits relative to the parent's pivot with anchored position 0.
  Vec2 anchorReference(Vec2 parentSize, Vec2 parentPivot) const;
  // Keeps the anchored position when the parent's rectangle changed (the layout pass calls it,
  // parents first).
  void syncToParent(Vec2 parentSize, Vec2 parentPivot);
  void syncToParent();
  // The template set the local position as an anchored position before the parent was known.
  void markAnchoredFromTemplate() { haveRef_ = false; fromTemplate_ = true; }

  void onCreated() override { syncToParent(); }
  static void reflect(Reflect<RectTransform>& r);

private:
  bool haveRef_ = false;
  bool fromTemplate_ = false;
  Vec2 lastRef_{};
  void parentInfo(Vec2& size, Vec2& pivot) const;
};

// The rectangle size of any object: its RectTransform's, the canvas size for a canvas, else (0, 0).
Vec2 uiRectSize(const GameObject& obj);

}  // namespace fh
