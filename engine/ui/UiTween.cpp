/*
 * Builds each tween from a getter and a setter that share a Ref to the component, not a pointer.
 * Both test that Ref on every call, so once the component is gone reads give a default value and
 * writes are dropped. fadeTree combines the single fades into one sequence.
 */
#include "engine/ui/UiTween.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace fh {

TweenRef UiTween::fade(Graphic& g, float toAlpha, float duration) {
  Ref<Graphic> r = g.ref<Graphic>();
  return Tween::to([r] { return r ? r->color.a : 0.0f; }, [r](float a) { if (r) r->color.a = a; }, toAlpha, duration)
      .setTarget(&g.gameObject());
}

// Writes all four channels, alpha included, so it competes with a fade running on the same
// graphic.
TweenRef UiTween::color(Graphic& g, Color to, float duration) {
  Ref<Graphic> r = g.ref<Graphic>();
  return Tween::to([r] { return r ? r->color : Color{}; }, [r](Color c) { if (r) r->color = c; }, to, duration)
      .setTarget(&g.gameObject());
}

TweenRef UiTween::size(RectTransform& rt, Vec2 to, float duration) {
  Ref<RectTransform> r = rt.ref<RectTransform>();
  return Tween::to([r] { return r ? r->size() : Vec2{}; }, [r](Vec2 s) { if (r) r->setSize(s); }, to, duration)
      .setTarget(&rt.gameObject());
}

TweenRef UiTween::width(RectTransform& rt, float to, float duration) {
  Ref<RectTransform> r = rt.ref<RectTransform>();
  return Tween::to([r] { return r ? r->width() : 0.0f; }, [r](float w) { if (r) r->setWidth(w); }, to, duration)
      .setTarget(&rt.gameObject());
}

TweenRef UiTween::height(RectTransform& rt, float to, float duration) {
  Ref<RectTransform> r = rt.ref<RectTransform>();
  return Tween::to([r] { return r ? r->height() : 0.0f; }, [r](float h) { if (r) r->setHeight(h); }, to, duration)
      .setTarget(&rt.gameObject());
}

Sequence UiTween::fadeTree(GameObject& root, float toAlpha, float duration) {
  std::vector<Graphic*> all;
  root.getComponentsInChildren<Graphic>(all, true);
  Sequence s = Sequence::create();
  s.setTarget(&root);
  bool first = true;
  for (Graphic* g : all) {
    // The first fade is appended and the others join it, so they run side by side: three graphics
    // at 0.5 s take 0.5 s, not 1.5 s.
    if (first) s.append(fade(*g, toAlpha, duration));
    else s.join(fade(*g, toAlpha, duration));
    first = false;
  }
  // With no graphics found, an empty interval still gives the sequence its full duration.
  if (first) s.appendInterval(duration);
  return s;
}

}  // namespace fh
