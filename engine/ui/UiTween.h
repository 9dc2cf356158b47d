#pragma once
// Tweens of UI values: a graphic's alpha and colour, a rectangle's size. Each is bound to the
// object it changes, so it dies with it (and touches nothing once the component is gone).
#include "engine/tween/Tween.h"

namespace fh {

class Graphic;
class RectTransform;

struct UiTween {
  static TweenRef fade(Graphic& g, float toAlpha, float duration);
  static TweenRef color(Graphic& g, Color to, float duration);
  static TweenRef size(RectTransform& rt, Vec2 to, float duration);
  static TweenRef width(RectTransform& rt, float to, float duration);
  static TweenRef height(RectTransform& rt, float to, float duration);
  // Fades every graphic under the object (the object included) to an alpha.
  static Sequence fadeTree(GameObject& root, float toAlpha, float duration);
};

}  // namespace fh
