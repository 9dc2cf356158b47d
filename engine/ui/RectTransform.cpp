/*
 * Places UI rectangles relative to their parent's and converts between object space and canvas
 * space. The position is stored in the transform's local position; the anchored position is that
 * minus a reference point derived from the anchors, the pivot and the parent's size.
 * syncToParent() remembers the last reference and moves the object when it changes. The handler
 * for the "rect" template key fills the same fields, and marks detached objects so that their
 * first sync adds the reference.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <set>

#include "engine/core/prefab.h"
#include "engine/ui/Canvas.h"

namespace fh {

FH_REGISTER_COMPONENT(RectTransform)

void RectTransform::reflect(Reflect<RectTransform>& r) {
  r.field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("sizeDelta", &RectTransform::sizeDelta)
      // Copies of a hidden template (Prefab::clone) carry that their local position still holds the
      // template's anchored position, so their first layout places them as the template did.
      .field("anchoredFromTemplate", &RectTransform::fromTemplate_)
      .readable("width", [](const RectTransform& t) { return t.width(); })
      .readable("height", [](const RectTransform& t) { return t.height(); })
      .readable("x", [](const RectTransform& t) { return t.anchoredPosition().x; })
      .readable("y", [](const RectTransform& t) { return t.anchoredPosition().y; });
}

// A canvas takes the canvas size even when it also has a RectTransform; an object with neither
// counts as empty.
Vec2 uiRectSize(const GameObject& obj) {
  if (obj.getComponent<Canvas>()) return UiSpace::canvasSize();
  if (auto* rt = obj.getComponent<RectTransform>()) return rt->size();
  return {0, 0};
}

// Without a parent, or with one that has no rectangle, the size is zero. The anchor reference is
// then zero too, and anchored and local positions coincide.
void RectTransform::parentInfo(Vec2& size, Vec2& piv) const {
  size = {0, 0};
  piv = {0.5f, 0.5f};
  GameObject* p = gameObject().parent();
  if (!p) return;
  if (p->getComponent<Canvas>()) {
    size = UiSpace::canvasSize();
    if (auto* prt = p->getComponent<RectTransform>()) piv = prt->pivot;
    return;
  }
  if (auto* prt = p->getComponent<RectTransform>()) {
    size = prt->size();
    piv = prt->pivot;
  }
}

// Stretched anchors ask the parent for its size, which may ask its own parent in turn. The chain
// ends at a canvas, at a rectangle whose anchors coincide, or where there is no parent rectangle.
Vec2 RectTransform::size() const {
  if (gameObject().getComponent<Canvas>()) return UiSpace::canvasSize();
  if (anchorMin == anchorMax) return sizeDelta;
  Vec2 ps, pp;
  parentInfo(ps, pp);
  // sizeDelta is added to the anchored span: anchors 0 to 1 in a parent 400 wide with sizeDelta
  // -40 give 360.
  return {ps.x * (anchorMax.x - anchorMin.x) + sizeDelta.x, ps.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

// Inverse of size(): solves for the sizeDelta that gives this size under the parent's current one.
// A stretched rectangle will still change when the parent does.
void RectTransform::setSize(Vec2 s) {
  if (anchorMin == anchorMax) {
    sizeDelta = s;
    return;
  }
  Vec2 ps, pp;
  parentInfo(ps, pp);
  sizeDelta = {s.x - ps.x * (anchorMax.x - anchorMin.x), s.y - ps.y * (anchorMax.y - anchorMin.y)};
}

// The point, measured from the parent's pivot, where an anchored position of zero puts this pivot.
// In a 200 x 100 parent with a centred pivot, anchors at (1, 1) give (100, 50), and full stretch
// with a centred pivot gives (0, 0).
Vec2 RectTransform::anchorReference(Vec2 ps, Vec2 pp) const {
  float rx = -pp.x * ps.x + (anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x) * ps.x;
  float ry = -pp.y * ps.y + (anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y) * ps.y;
  return {rx, ry};
}

Vec2 RectTransform::anchoredPosition() const {
  // Not laid out yet (a template object that was never active): the local position still holds
  // the anchored position the template gave.
  if (fromTemplate_ && !haveRef_) {
    Vec3 lp = transform().localPosition();
    return {lp.x, lp.y};
  }
  Vec2 ps, pp;
  parentInfo(ps, pp);
  Vec2 ref = anchorReference(ps, pp);
  Vec3 lp = transform().localPosition();
  return {lp.x - ref.x, lp.y - ref.y};
}

void RectTransform::setAnchoredPosition(Vec2 p) {
  Vec2 ps, pp;
  parentInfo(ps, pp);
  Vec2 ref = anchorReference(ps, pp);
  Vec3 lp = transform().localPosition();
  transform().setLocalPosition({ref.x + p.x, ref.y + p.y, lp.z});
  // The local position now includes the reference, so the next sync must not add it again as it
  // would for a fresh template object.
  haveRef_ = true;
  fromTemplate_ = false;
  lastRef_ = ref;
}

// Moves the object by the change of its reference, so offsets written to the local position in the
// meantime survive. If the parent widens from 200 to 300 with centred pivot, a child anchored at x
// = 1 goes from reference 100 to 150 and shifts by 50.
void RectTransform::syncToParent(Vec2 ps, Vec2 pp) {
  Vec2 ref = anchorReference(ps, pp);
  Vec2 shift{0, 0};
  // On the first sync a template object gets the whole reference added, as its local position held
  // only the anchored one. Any other object stays put and just records the reference.
  if (!haveRef_) {
    if (fromTemplate_) shift = ref;
    fromTemplate_ = false;
    haveRef_ = true;
  } else if (!(ref == lastRef_)) {
    shift = ref - lastRef_;
  }
  lastRef_ = ref;
  if (shift.x != 0 || shift.y != 0) {
    Vec3 lp = transform().localPosition();
    transform().setLocalPosition({lp.x + shift.x, lp.y + shift.y, lp.z});
  }
}

void RectTransform::syncToParent() {
  if (gameObject().getComponent<Canvas>()) return;  // a canvas stays where it is
  Vec2 ps, pp;
  parentInfo(ps, pp);
  syncToParent(ps, pp);
}

// The origin is the pivot: 200 x 100 with a centred pivot gives x -100, y -50.
UiRect RectTransform::localRect() const {
  Vec2 s = size();
  return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Affine2 RectTransform::toCanvas() const {
  Affine2 m;
  for (const GameObject* o = &gameObject(); o; o = o->parent()) {
    if (o->getComponent<Canvas>()) return m;
    // Each parent is multiplied on the left, so a point passes through the object's own transform
    // first. The walk stops before the canvas's transform is included.
    m = Affine2::fromLocal(o->transform()) * m;
  }
  return Affine2{};  // not under a canvas
}

// Order is bottom-left, top-left, top-right, bottom-right in the object's own space; rotation may
// put them elsewhere on the canvas.
void RectTransform::canvasCorners(Vec2 out[4]) const {
  Affine2 m = toCanvas();
  UiRect r = localRect();
  out[0] = m.apply({r.x, r.y});
  out[1] = m.apply({r.x, r.yMax()});
  out[2] = m.apply({r.xMax(), r.yMax()});
  out[3] = m.apply({r.xMax(), r.y});
}

Vec2 RectTransform::canvasCentre() const { return toCanvas().apply(localRect().centre()); }

// The axis-aligned box around the four corners, so for a rotated rectangle it is larger than the
// rectangle itself.
UiRect RectTransform::canvasBounds() const {
  Vec2 c[4];
  canvasCorners(c);
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, c[i].x), x1 = std::max(x1, c[i].x);
    y0 = std::min(y0, c[i].y), y1 = std::max(y1, c[i].y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

GameObject* RectTransform::canvasObject() const {
  for (GameObject* o = &gameObject(); o; o = o->parent())
    if (o->getComponent<Canvas>()) return o;
  return nullptr;
}

// Tests in object space, which stays exact under rotation where canvasBounds() would not. An
// object scaled to zero cannot be inverted and contains no point.
bool RectTransform::containsCanvasPoint(Vec2 p) const {
  Affine2 m = toCanvas();
  if (!m.invertible()) return false;
  return localRect().contains(m.inverse().apply(p));
}

// ---------------------------------------------------------------------------------------------
// The "rect" template key

namespace {

bool namedAnchor(const std::string& n, Vec2& mn, Vec2& mx) {
  struct Named {
    const char* name;
    Vec2 mn, mx;
  };
  // y points up, so "top" is 1. Equal minimum and maximum pin to a point; differing ones stretch
  // along that axis.
  static const Named table[] = {
      {"center", {0.5f, 0.5f}, {0.5f, 0.5f}},      {"top", {0.5f, 1}, {0.5f, 1}},
      {"bottom", {0.5f, 0}, {0.5f, 0}},             {"left", {0, 0.5f}, {0, 0.5f}},
      {"right", {1, 0.5f}, {1, 0.5f}},              {"topLeft", {0, 1}, {0, 1}},
      {"topRight", {1, 1}, {1, 1}},                 {"bottomLeft", {0, 0}, {0, 0}},
      {"bottomRight", {1, 0}, {1, 0}},              {"stretch", {0, 0}, {1, 1}},
      {"stretchX", {0, 0.5f}, {1, 0.5f}},           {"stretchY", {0.5f, 0}, {0.5f, 1}},
      {"topStretch", {0, 1}, {1, 1}},               {"bottomStretch", {0, 0}, {1, 0}},
      {"leftStretch", {0, 0}, {0, 1}},              {"rightStretch", {1, 0}, {1, 1}},
  };
  for (auto& t : table)
    if (n == t.name) {
      mn = t.mn, mx = t.mx;
      return true;
    }
  return false;
}

void applyRect(GameObject& obj, const nlohmann::json& j, FieldContext& ctx) {
  if (!j.is_object()) {
    ctx.error("\"rect\" must be an object");
    return;
  }
  auto* rt = obj.getComponent<RectTransform>();
  if (!rt) rt = obj.addComponent<RectTransform>();
  obj.setLayer(5);
  std::string err;
  // Returns true only when the key is present and valid; an absent key leaves the field as it was.
  auto vec2 = [&](const char* key, Vec2& out) {
    if (!j.contains(key)) return false;
    if (floatsFromJson(j[key], &out.x, 2, err)) return true;
    ctx.error(std::string("rect.") + key + ": " + err);
    return false;
  };
  static const std::set<std::string> keys = {"size", "anchor", "anchorMin", "anchorMax", "pivot", "position", "margin"};
  // Unknown keys are reported, but the known ones are still applied.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!keys.count(it.key())) ctx.error("rect: unknown key \"" + it.key() + "\"");

  if (j.contains("anchor")) {
    const auto& a = j["anchor"];
    Vec2 mn, mx;
    if (a.is_string()) {
      if (namedAnchor(a.get<std::string>(), mn, mx)) rt->setAnchors(mn, mx);
      else ctx.error("rect.anchor: unknown anchor name '" + a.get<std::string>() + "'");
    } else if (a.is_array() && a.size() == 2 && a[0].is_array()) {
      if (floatsFromJson(a[0], &mn.x, 2, err) && floatsFromJson(a[1], &mx.x, 2, err)) rt->setAnchors(mn, mx);
      else ctx.error("rect.anchor: " + err);
    } else if (floatsFromJson(a, &mn.x, 2, err)) {
      rt->setAnchors(mn, mn);
    } else {
      ctx.error("rect.anchor: expected [x, y], [[minX, minY], [maxX, maxY]] or a name such as \"stretch\"");
    }
  }
  // Read after "anchor", so an explicit anchorMin or anchorMax overrides that side of the
  // shorthand.
  vec2("anchorMin", rt->anchorMin);
  vec2("anchorMax", rt->anchorMax);
  vec2("pivot", rt->pivot);
  vec2("size", rt->sizeDelta);
  Vec2 pos{0, 0};
  bool hasPos = vec2("position", pos);
  // Must follow the anchors and the pivot, which it depends on. On stretched axes it replaces what
  // "size" and "position" gave; other axes keep theirs.
  if (j.contains("margin")) {
    // Insets from the parent's edges along stretched axes: left, top, right, bottom.
    float m[4];
    if (floatsFromJson(j["margin"], m, 4, err)) {
      Vec2 p = rt->pivot;
      if (rt->anchorMin.x != rt->anchorMax.x) {
        rt->sizeDelta.x = -(m[0] + m[2]);
        // Shifts the pivot so that both insets hold: left 10 and right 30 at pivot 0.5 give -10.
        // In a parent 400 wide the width is 360, spanning -190 to 170 around the parent's centre.
        pos.x = m[0] * (1 - p.x) - m[2] * p.x;
      }
      if (rt->anchorMin.y != rt->anchorMax.y) {
        rt->sizeDelta.y = -(m[1] + m[3]);
        pos.y = m[3] * (1 - p.y) - m[1] * p.y;
      }
      hasPos = true;
    } else {
      ctx.error("rect.margin: " + err);
    }
  }
  if (obj.scene()) {
    if (hasPos) rt->setAnchoredPosition(pos);  // an override on a live object
  } else {
    // Built detached: the parent's rectangle is not known yet, so the local position holds the
    // anchored position until the first layout.
    if (hasPos) {
      Vec3 lp = obj.transform().localPosition();
      obj.transform().setLocalPosition({pos.x, pos.y, lp.z});
    }
    // Marked even when no position was given, so the local position present then is taken as the
    // anchored one.
    rt->markAnchoredFromTemplate();
  }
}

// Registers the key during static initialisation; the comma expression gives the constant a value
// whatever the call returns.
[[maybe_unused]] const bool rectKeyRegistered = (Prefab::registerNodeKey("rect", applyRect), true);

}  // namespace

}  // namespace fh
