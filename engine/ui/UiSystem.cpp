/*
 * Lays out the canvases, routes pointer presses and fills the draw batch, working from one flat
 * list of nodes in drawing order. A full layout refills the nodes and clip boxes; hit tests read
 * them from last to first, drawing from first to last. A step runs either that full layout or a
 * lighter pass that marks the list stale, then dispatches the pointer, and a hit test on a stale
 * list lays out again first. Press and drag targets are held as Refs between steps and looked up
 * again before each callback.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollList.h"
#include "engine/ui/Text.h"

namespace fh {

// Construction and teardown live with the GL code (UiGl.cpp), which owns the GL state type.

void UiSystem::layout() {
  // Nodes refer to clips by index, so the two lists are emptied and rebuilt together.
  nodes_.clear();
  clips_.clear();
  nodesStale_ = false;
  canvases_ = Canvas::all();
  walkCanvases<true>(canvases_);
}

void UiSystem::keepLayout() {
  // This pass may move objects while nodes_ still describes the last full layout, so the flag
  // makes raycast rebuild before it reads them.
  nodesStale_ = true;
  walkCanvases<false>(Canvas::all());
}

template <bool Nodes>
void UiSystem::walkCanvases(const std::vector<Canvas*>& canvases) {
  for (size_t i = 0; i < canvases.size(); ++i) {
    GameObject& root = canvases[i]->gameObject();
    if (!root.activeInHierarchy()) continue;
    Vec2 cs = UiSpace::canvasSize();
    if constexpr (Nodes) {
      // The canvas object gets a node of its own, centred on the origin, with identity maps and
      // clip -1 (none), ahead of its children so that they draw over it.
      Node n{&root, root.getComponent<Graphic>(), Affine2{}, Affine2{}, {-cs.x * 0.5f, -cs.y * 0.5f, cs.x, cs.y}, -1,
             static_cast<int>(i), 1, 1, 1, 1};
      nodes_.push_back(n);
    }
    // Below a destroyed canvas nothing is laid out; further down each object asks only for itself.
    if (root.isDestroying()) continue;
    Vec2 size = UiSpace::canvasSize();
    Vec2 pivot{0.5f, 0.5f};
    for (auto& child : root.children())
      walk<Nodes>(*child, Affine2{}, Affine2{}, size, pivot, -1, static_cast<int>(i), {1, 1, 1, 1});
  }
}

// Without Nodes only what the layout changes is done (anchored positions, list layouts), over
// exactly the objects the full pass visits: the maps are still made where a subtree's visibility
// depends on them (a scale of 0 hides it), but no hit map, tint, clip or node.
template <bool Nodes>
void UiSystem::walk(GameObject& obj, const Affine2& parent, const Affine2& parentHit, Vec2 parentSize, Vec2 parentPivot,
                    int clip, int canvas, Color tint) {
  // Returning here drops the whole subtree, not just this object.
  if (!obj.activeSelf() || obj.destroyRequested()) return;
  // One pass over the components for everything the layout needs.
  RectTransform* rt = nullptr;
  ScrollList* sl = nullptr;
  Button* button = nullptr;
  Graphic* graphic = nullptr;
  // The first living component of each kind wins. A failed cast leaves the pointer null, so the
  // search for that kind goes on with the next component.
  for (auto& c : obj.components()) {
    Component* p = c.get();
    if (!p->alive()) continue;
    if (!rt) if ((rt = componentAs<RectTransform>(p))) continue;
    if (!graphic) if ((graphic = componentAs<Graphic>(p))) continue;
    if (!button) if ((button = componentAs<Button>(p))) continue;
    if (!sl) if ((sl = componentAs<ScrollList>(p))) continue;
    if (componentAs<Canvas>(p)) return;  // a nested canvas draws on its own
  }
  // Has to precede fromLocal below, which reads the local position that anchoring to the parent
  // settles.
  if (rt) rt->syncToParent(parentSize, parentPivot);
  if (sl && !sl->isActiveAndEnabled()) sl = nullptr;
  // Runs before the recursion, so the children are walked in the places the list gives them.
  if (sl) sl->layoutContent();
  Affine2 local = Affine2::fromLocal(obj.transform());
  Affine2 m = parent * local;
  if (!m.invertible()) return;  // scale 0 hides the whole subtree
  Affine2 hit;
  // Two maps go down the tree: m includes the buttons' visual scale and is used for drawing, hit
  // leaves it out. A button that shrinks while pressed thus keeps its full clickable area.
  if constexpr (Nodes) hit = parentHit * local;
  Vec2 size = rt ? rt->sizeIn(parentSize) : Vec2{0, 0};
  Vec2 pivot = rt ? rt->pivot : Vec2{0.5f, 0.5f};
  // The rectangle is relative to the pivot: size 200 x 100 with pivot (0.5, 0) spans x -100..100
  // and y 0..100.
  UiRect rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  if (Button* b = button; b && b->isActiveAndEnabled()) {
    float vs = b->visualScale();
    if (vs != 1 && rt) {
      Vec2 c = rect.centre();
      // Scales about the rectangle's centre, not the pivot: with the centre at x 50 and vs 0.9, x
      // 50 stays put and x 0 moves to 5.
      m = m * Affine2::translation(c) * Affine2::scaling({vs, vs}) * Affine2::translation({-c.x, -c.y});
    }
    if constexpr (Nodes) {
      Color t = b->visualTint();
      // The product is passed on to the children, so a button's tint also colours its label and
      // icons.
      tint = {tint.r * t.r, tint.g * t.g, tint.b * t.b, tint.a * t.a};
    }
  }
  if constexpr (Nodes) {
    nodes_.push_back({&obj, graphic, m, hit, rect, clip, canvas, tint.r, tint.g, tint.b, tint.a});
    // The list's own node was pushed above with the outer clip; only its descendants get the new
    // one. The box is the axis-aligned bounds of the corners, so a rotated list clips to a larger
    // area than it covers. Inside another clip the two are intersected, so an inner list can't
    // show beyond the outer one.
    if (sl && sl->clip && rt) {
      const UiRect& r = rect;
      Vec2 c[4] = {hit.apply({r.x, r.y}), hit.apply({r.x, r.yMax()}), hit.apply({r.xMax(), r.yMax()}), hit.apply({r.xMax(), r.y})};
      float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
      float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
      UiRect box{x0, y0, x1 - x0, y1 - y0};
      if (clip >= 0) box = box.intersect(clips_[static_cast<size_t>(clip)]);
      clips_.push_back(box);
      clip = static_cast<int>(clips_.size()) - 1;
    }
  }
  for (size_t i = 0; i < obj.childCount(); ++i) walk<Nodes>(*obj.child(i), m, hit, size, pivot, clip, canvas, tint);
}

GameObject* UiSystem::raycast(Vec2 p) {
  if (nodesStale_) layout();
  // Later nodes are drawn on top, so searching backwards finds the topmost graphic first.
  for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
    Graphic* g = it->graphic;
    if (!g || !g->raycastTarget || !g->isActiveAndEnabled()) continue;
    if (it->clip >= 0 && !clips_[static_cast<size_t>(it->clip)].contains(p)) continue;
    // Takes the point into the node's own space, where the rectangle is upright even if the object
    // is rotated.
    if (it->rect.contains(it->hitToCanvas.inverse().apply(p))) return it->obj;
  }
  return nullptr;
}

// Climbs from the hit object so that pressing a label reaches the button around it. The canvas
// object itself is still examined before the climb stops. If nothing receives, the answer is null:
// objects behind the hit are not tried.
Component* UiSystem::receiverFrom(GameObject* hit, bool wantDrag) {
  for (GameObject* o = hit; o; o = o->parent()) {
    for (auto& c : o->components()) {
      if (!c->isActiveAndEnabled()) continue;
      if (wantDrag ? dynamic_cast<DragReceiver*>(c.get()) != nullptr : dynamic_cast<PointerReceiver*>(c.get()) != nullptr)
        return c.get();
    }
    if (o->getComponent<Canvas>()) break;
  }
  return nullptr;
}

Component* UiSystem::pressReceiverAt(Vec2 p, Component** drag) {
  GameObject* hit = raycast(p);
  // One hit can yield two receivers, such as a button for the press and the list around it for the
  // drag.
  if (drag) *drag = receiverFrom(hit, true);
  return receiverFrom(hit, false);
}

namespace {
// Catches whatever a callback throws, so the press and drag bookkeeping after the call still runs.
template <class F>
void guardedUi(const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    log().error("exception in UI {}: {}", what, e.what());
  } catch (...) {
    log().error("exception in UI {}", what);
  }
}
}  // namespace

void UiSystem::dispatchPointer() {
  Vec2 p = UiSpace::windowToCanvas(Input::mousePosition());
  auto asPointer = [](const Ref<Component>& r) { return dynamic_cast<PointerReceiver*>(r.get()); };
  auto asDrag = [](const Ref<Component>& r) { return dynamic_cast<DragReceiver*>(r.get()); };
  if (Input::getMouseButtonDown(0)) {
    // A new press while the old one is still open closes the old one first, so its receiver gets a
    // cancel and a running drag gets its end.
    if (pressing_) {
      if (auto* pr = asPointer(press_)) guardedUi("press cancel", [&] { pr->onPointerCancel(); });
      if (dragging_)
        if (auto* d = asDrag(drag_)) guardedUi("drag end", [&] { d->onEndDrag(p); });
    }
    Component* drag = nullptr;
    Component* recv = pressReceiverAt(p, &drag);
    // The focused field hears of the press before the new receiver does; pressing the field itself
    // leaves its focus alone.
    if (InputField* f = InputField::focusedField(); f && f != recv) guardedUi("focus change", [&] { f->onPressElsewhere(); });
    press_ = recv ? recv->ref<Component>() : Ref<Component>();
    drag_ = drag ? drag->ref<Component>() : Ref<Component>();
    pressStart_ = p;
    pressing_ = true;
    dragging_ = false;
    if (auto* pr = asPointer(press_)) guardedUi("press", [&] { pr->onPointerDown(p); });
  } else if (pressing_ && Input::getMouseButton(0)) {
    // Up to the threshold the movement still counts as a click. Past it the press is cancelled,
    // unless the same component takes the drag, and the drag begins at the original press point.
    // onDrag then follows in the same step with the current point, so the distance already covered
    // isn't lost.
    if (!dragging_ && drag_ && (p - pressStart_).length() > kDragThreshold) {
      dragging_ = true;
      if (press_ && press_.get() != drag_.get())
        if (auto* pr = asPointer(press_)) guardedUi("press cancel", [&] { pr->onPointerCancel(); });
      if (auto* d = asDrag(drag_)) guardedUi("drag start", [&] { d->onBeginDrag(pressStart_); });
    }
    if (dragging_)
      if (auto* d = asDrag(drag_)) guardedUi("drag", [&] { d->onDrag(p); });
  }
  // Not an else branch, so a press and release within one frame still make a click.
  if (Input::getMouseButtonUp(0) && pressing_) {
    pressing_ = false;
    if (dragging_) {
      dragging_ = false;
      if (auto* d = asDrag(drag_)) guardedUi("drag end", [&] { d->onEndDrag(p); });
    } else if (auto* pr = asPointer(press_)) {
      // A release away from the pressed receiver still reaches it, but with over false. After a
      // drag there is no onPointerUp at all.
      bool over = pressReceiverAt(p) == press_.get();
      guardedUi("click", [&] { pr->onPointerUp(p, over); });
    }
    press_.reset();
    drag_.reset();
  }
}

void UiSystem::step(Engine&, float) {
  // Only a press or a release looks for what lies under the pointer; other frames keep the
  // anchored positions and list layouts without laying out every node (the drawing lays out anyway).
  if (Input::getMouseButtonDown(0) || Input::getMouseButtonUp(0)) layout();
  else keepLayout();
  dispatchPointer();
  // Retried each step until a renderer is ready and the overlay has an id.
  if (!overlayId_) registerOverlay();
}

void UiSystem::buildBatch(UiBatch& batch) {
  layout();
  batch.clear();
  // Must come before the first setClip, which converts its rectangle with this scale and size.
  batch.setViewport(UiSpace::scale(), {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())});
  InputField* focused = InputField::focusedField();
  Text* caretText = focused && focused->caretVisible() ? focused->textComponent.get() : nullptr;
  // Matches no node, as they hold -1 or an index, so the first one always sets the clip.
  int clip = -2;
  for (const Node& n : nodes_) {
    if (n.clip != clip) {
      batch.setClip(n.clip >= 0 ? &clips_[static_cast<size_t>(n.clip)] : nullptr);
      clip = n.clip;
    }
    Graphic* g = n.graphic;
    if (!g || !g->isActiveAndEnabled()) continue;
    Color tint{n.tintR, n.tintG, n.tintB, n.tintA};
    g->populate(batch, n.toCanvas, n.rect, tint);
    // Drawn straight after its text, under the same clip, so the caret lies over the text but
    // below later nodes.
    if (caretText && g == caretText) {
      const Text::Layout& L = caretText->layout(n.rect);
      // At least one window pixel wide: at scale 0.25 that takes 4 units.
      float w = std::max(2.0f, 1.0f / UiSpace::scale());
      float h = L.lineHeight > 0 ? L.lineHeight * 0.8f : caretText->fontSize;
      // Centres the caret in the line: a line height of 50 gives h 40 and a top 5 below L.end.y.
      float x = L.end.x + 1, top = L.end.y - (L.lineHeight - h) * 0.5f;
      const Affine2& m = n.toCanvas;
      Vec2 q[4] = {m.apply({x, top - h}), m.apply({x, top}), m.apply({x + w, top}), m.apply({x + w, top - h})};
      batch.quad(q, packPremultiplied(focused->caretColor));
    }
  }
}

}  // namespace fh
