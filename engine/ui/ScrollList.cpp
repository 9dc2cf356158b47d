/*
 * Stacks the rows of a content object downwards, measures their total height and shifts the
 * content by the scroll amount. Drag handlers, update() and setScroll() change only the numbers
 * scroll_ and velocity_; layoutContent() turns them into positions, so a new scroll shows after
 * the next layout. That pass also stores the two heights from which maxScroll() takes its limit.
 */
#include "engine/ui/ScrollList.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/RectTransform.h"

namespace fh {

FH_REGISTER_COMPONENT(ScrollList)

void ScrollList::reflect(Reflect<ScrollList>& r) {
  r.field("content", &ScrollList::content)
      .field("spacing", &ScrollList::spacing)
      .field("paddingTop", &ScrollList::paddingTop)
      .field("paddingBottom", &ScrollList::paddingBottom)
      .field("layoutChildren", &ScrollList::layoutChildren)
      .field("expandWidth", &ScrollList::expandWidth)
      .field("inertia", &ScrollList::inertia)
      .field("clip", &ScrollList::clip)
      .readable("scroll", [](const ScrollList& s) { return s.scroll_; })
      .readable("maxScroll", [](const ScrollList& s) { return s.maxScroll(); })
      .readable("contentHeight", [](const ScrollList& s) { return s.contentHeight_; })
      .readable("dragging", [](const ScrollList& s) { return s.dragging_; });
}

GameObject* ScrollList::contentObject() {
  if (GameObject* c = content.get()) return c;
  for (const char* n : {"content", "Content"})
    if (GameObject* c = gameObject().findChild(n)) {
      content = c->ref();
      return c;
    }
  return nullptr;
}

float ScrollList::maxScroll() const { return std::max(0.0f, contentHeight_ - viewportHeight_); }

// Before the first layoutContent() both heights are 0, so maxScroll() is 0 and a request ends at
// 0.
void ScrollList::setScroll(float y) {
  scroll_ = std::clamp(y, 0.0f, maxScroll());
  velocity_ = 0;
}

namespace {
void placeIfMoved(RectTransform& rt, Vec2 pos) {
  Vec2 cur = rt.anchoredPosition();
  if (std::fabs(cur.x - pos.x) > 1e-4f || std::fabs(cur.y - pos.y) > 1e-4f) rt.setAnchoredPosition(pos);
}
}  // namespace

void ScrollList::layoutContent() {
  auto* self = gameObject().getComponent<RectTransform>();
  GameObject* c = contentObject();
  if (!self || !c) return;
  auto* crt = c->getComponent<RectTransform>();
  if (!crt) crt = c->addComponent<RectTransform>();
  viewportHeight_ = self->height();

  float y = paddingTop;
  bool any = false;
  if (layoutChildren) {
    // y runs down from the content's top edge. With paddingTop 10, spacing 10 and two rows 80 high
    // with pivot.y 0.5, the positions are -50 and -140. Skipped rows add no spacing.
    for (auto& child : c->children()) {
      if (!child->activeSelf() || child->isDestroying()) continue;
      auto* rt = child->getComponent<RectTransform>();
      if (!rt) continue;
      if (any) y += spacing;
      any = true;
      if (expandWidth) {
        if (!(rt->anchorMin == Vec2{0, 1}) || !(rt->anchorMax == Vec2{1, 1})) {
          // Read before the anchors change, because size() depends on them.
          Vec2 h{0, rt->height()};
          rt->setAnchors({0, 1}, {1, 1});
          rt->sizeDelta = {0, h.y};
        }
      } else if (!(rt->anchorMin == Vec2{0.5f, 1}) || !(rt->anchorMax == Vec2{0.5f, 1})) {
        Vec2 s = rt->size();
        rt->setAnchors({0.5f, 1}, {0.5f, 1});
        rt->sizeDelta = s;
      }
      float h = rt->height();
      placeIfMoved(*rt, {0, -(y + (1 - rt->pivot.y) * h)});
      y += h;
    }
    contentHeight_ = y + paddingBottom;
  } else {
    contentHeight_ = crt->height();
  }
  // The pivot on the top edge makes a taller content grow downwards, and a positive y moves it up
  // by the scroll.
  if (!(crt->anchorMin == Vec2{0, 1}) || !(crt->anchorMax == Vec2{1, 1}) || !(crt->pivot == Vec2{0.5f, 1})) {
    crt->setAnchors({0, 1}, {1, 1});
    crt->pivot = {0.5f, 1};
  }
  if (layoutChildren) crt->sizeDelta = {0, contentHeight_};
  // Rows may have gone: height 700 in a viewport of 600 pulls a scroll of 400 back to 100.
  if (!dragging_) scroll_ = std::clamp(scroll_, 0.0f, maxScroll());
  placeIfMoved(*crt, {0, scroll_});
}

void ScrollList::onBeginDrag(Vec2 p) {
  dragging_ = true;
  dragStartScroll_ = scroll_;
  dragStartY_ = p.y;
  lastY_ = p.y;
  lastTime_ = Engine::current().time();
  velocity_ = 0;
}

void ScrollList::onDrag(Vec2 p) {
  scroll_ = std::clamp(dragStartScroll_ + (p.y - dragStartY_), 0.0f, maxScroll());
  double now = Engine::current().time();
  double dt = now - lastTime_;
  // Events closer together than this leave lastY_ alone, so their movement counts in the next
  // sample.
  if (dt > 1e-4) {
    float v = static_cast<float>((p.y - lastY_) / dt);
    // Smooths jitter: from rest, samples of 1000 give 800, then 960.
    velocity_ = velocity_ * 0.2f + v * 0.8f;
    lastY_ = p.y;
    lastTime_ = now;
  }
}

void ScrollList::onEndDrag(Vec2 p) {
  onDrag(p);
  dragging_ = false;
  // A finger that stopped before lifting leaves no glide.
  if (Engine::current().time() - lastTime_ > 0.1) velocity_ = 0;
  if (!inertia) velocity_ = 0;
}

void ScrollList::update() {
  if (dragging_ || velocity_ == 0) return;
  float dt = Time::deltaTime();
  scroll_ += velocity_ * dt;
  // The speed falls to 13.5% per second whatever the frame rate. The cut-off at 5 below ends a
  // decay that would otherwise linger.
  velocity_ *= std::pow(0.135f, dt);
  if (scroll_ <= 0 || scroll_ >= maxScroll() || std::fabs(velocity_) < 5) {
    scroll_ = std::clamp(scroll_, 0.0f, maxScroll());
    velocity_ = 0;
  }
}

}  // namespace fh
