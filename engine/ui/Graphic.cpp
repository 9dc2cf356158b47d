/*
 * Turns coloured rectangles and atlas sprites into quads for the UI batch. Drawing goes through
 * populate, which multiplies colour by tint, resolves the sprite and emits one quad or nine
 * through a helper that clips them to the fill range. The public atlas and sprite names decide
 * what is shown; the resolved pointers behind them are a cache, renewed on use once the names
 * differ from those last resolved.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/ui/RectTransform.h"

namespace fh {

FH_REGISTER_COMPONENT(Graphic)
FH_REGISTER_COMPONENT(Image)

void Graphic::reflect(Reflect<Graphic>& r) {
  r.field("color", &Graphic::color)
      .field("raycastTarget", &Graphic::raycastTarget)
      .readable("alpha", [](const Graphic& g) { return g.color.a; });
}

RectTransform* Graphic::rect() const { return gameObject().getComponent<RectTransform>(); }

// Without a RectTransform there is no rectangle to pass on, so nothing is drawn.
void Graphic::populate(UiBatch& batch, const Affine2& toCanvas, Color tint) {
  if (RectTransform* rt = rect()) populate(batch, toCanvas, rt->localRect(), tint);
}

void Graphic::onCreated() {
  if (!rect()) gameObject().addComponent<RectTransform>();
  gameObject().setLayer(5);
}

void Image::reflect(Reflect<Image>& r) {
  r.field("atlas", &Image::atlas)
      .field("sprite", &Image::sprite)
      .field("type", &Image::type)
      .field("fillMethod", &Image::fillMethod)
      .field("fillAmount", &Image::fillAmount)
      .field("fillFromEnd", &Image::fillFromEnd);
}

// Changes only the names; the next resolve() sees that they differ from the cached ones and looks
// the sprite up.
void Image::setSprite(const SpriteRef& s) {
  atlas = s.atlas;
  sprite = s.name;
}

// With a null atlas only the names change, and a later resolve() parses the name as a full sprite
// reference.
void Image::setSprite(const std::shared_ptr<Atlas>& a, const std::string& name) {
  atlas = a ? a->path() : std::string();
  sprite = name;
  if (a) {
    // Taken as given: also works for atlases that are not resources.
    atlas_ = a;
    // The cached names must match the fields just set, or the next resolve() would drop this atlas
    // and try to load one by path.
    resolvedAtlas_ = atlas;
    resolvedSprite_ = sprite;
    sprite_ = &a->sprite(name);
    resolved_ = true;
  }
}

SpriteRef Image::spriteRef() const {
  SpriteRef r;
  if (atlas.empty()) return SpriteRef::parse(sprite);
  r.atlas = atlas;
  r.name = sprite;
  return r;
}

void Image::resolve() {
  if (resolved_ && atlas == resolvedAtlas_ && sprite == resolvedSprite_) return;  // no allocation per frame
  // Set before the lookup, so a missing atlas is neither loaded nor logged again until one of the
  // names changes.
  resolved_ = true;
  resolvedAtlas_ = atlas;
  resolvedSprite_ = sprite;
  SpriteRef want = spriteRef();
  sprite_ = nullptr;
  atlas_.reset();
  if (want.name.empty()) return;  // plain colour
  if (want.atlas.empty()) {
    log().error("image '{}': sprite '{}' names no atlas (write \"Atlas/name:{}\"); a placeholder shows instead",
                gameObject().name(), want.name, want.name);
    atlas_ = Atlas::placeholderAtlas();
    sprite_ = &atlas_->placeholder();
    return;
  } else {
    atlas_ = Atlas::load(want.atlas, false);
    if (!atlas_) {
      log().error("atlas {} is missing: sprite '{}' of image '{}' shows as a placeholder", want.atlas, want.name,
                  gameObject().name());
      atlas_ = Atlas::placeholderAtlas();
      sprite_ = &atlas_->placeholder();
      return;
    }
  }
  sprite_ = atlas_->find(want.name);
  if (!sprite_) sprite_ = &atlas_->sprite(want.name);  // logs once per atlas and name
}

const Sprite* Image::currentSprite() {
  resolve();
  return sprite_;
}

void Image::setNativeSize() {
  const Sprite* s = currentSprite();
  if (!s) return;
  // A plain colour has no native size and keeps its rectangle.
  if (auto* rt = rect()) rt->setSize(s->size);
}

namespace {

struct QuadOut {
  UiBatch& batch;
  const Affine2& m;
  UiTexture tex;
  uint32_t rgba;
  // Fill clipping in object space.
  bool clipX = false, clipY = false;
  float cx0 = -1e30f, cx1 = 1e30f, cy0 = -1e30f, cy1 = 1e30f;

  // x0 < x1, y0 < y1 (y up); u0/v0 belong to the left/top edge.
  void emit(float x0, float y0, float x1, float y1, float u0, float vTop, float u1, float vBottom) {
    // Empty quads are dropped here, so callers may pass collapsed slices.
    if (x1 <= x0 || y1 <= y0) return;
    if (x0 < cx0 || x1 > cx1) {
      float nx0 = std::max(x0, cx0), nx1 = std::min(x1, cx1);
      if (nx1 <= nx0) return;
      // Texture coordinates move in proportion to the cut: a quad from 0 to 100 with u 0 to 1,
      // clipped at 25, ends at u 0.25.
      float du = (u1 - u0) / (x1 - x0);
      u0 += (nx0 - x0) * du;
      u1 -= (x1 - nx1) * du;
      x0 = nx0, x1 = nx1;
    }
    if (y0 < cy0 || y1 > cy1) {
      float ny0 = std::max(y0, cy0), ny1 = std::min(y1, cy1);
      if (ny1 <= ny0) return;
      // v runs from top to bottom while y points up, so raising the lower edge changes vBottom and
      // lowering the upper edge changes vTop.
      float dv = (vBottom - vTop) / (y1 - y0);
      vBottom -= (ny0 - y0) * dv;
      vTop += (y1 - ny1) * dv;
      y0 = ny0, y1 = ny1;
    }
    Vec2 c[4] = {m.apply({x0, y0}), m.apply({x0, y1}), m.apply({x1, y1}), m.apply({x1, y0})};
    batch.quad(tex, c, u0, vTop, u1, vBottom, rgba);
  }
};

}  // namespace

void Image::populate(UiBatch& batch, const Affine2& m, const UiRect& r, Color tint) {
  Color c{color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
  // Returns before the sprite is resolved, so drawing an invisible image loads no atlas.
  if (c.a <= 0.001f) return;
  const Sprite* s = currentSprite();
  QuadOut out{batch, m, {}, packPremultiplied(c)};
  float fa = std::clamp(fillAmount, 0.0f, 1.0f);
  // With x = -100, w = 200 and an amount of 0.25, the shown part is -100 to -50, or 50 to 100 when
  // filling from the end.
  if (fillMethod == "horizontal") {
    if (fillFromEnd) out.cx0 = r.xMax() - r.w * fa;
    else out.cx1 = r.x + r.w * fa;
  } else if (fillMethod == "vertical") {
    if (fillFromEnd) out.cy0 = r.yMax() - r.h * fa;
    else out.cy1 = r.y + r.h * fa;
  }
  if (!s) {
    out.emit(r.x, r.y, r.xMax(), r.yMax(), 0, 0, 0, 0);  // plain colour
    return;
  }
  out.tex = {UiTexture::Kind::Atlas, atlas_.get(), atlas_->width(), atlas_->height()};
  // "auto" slices when the sprite has a border; "sliced" on a sprite without one still falls back
  // to a single quad below.
  bool sliced = type == "sliced" || (type == "auto" && s->sliced());
  if (!sliced || !s->sliced()) {
    out.emit(r.x, r.y, r.xMax(), r.yMax(), s->u0, s->v0, s->u1, s->v1);
    return;
  }
  // Nine slices: the corners keep their size, the edges and the middle stretch.
  float l = s->border.x, t = s->border.y, rr = s->border.z, b = s->border.w;
  // Borders wider than the rectangle are shrunk together: 20 + 20 in a width of 30 gives kx =
  // 0.75, so both corners are 15 wide and the middle column is empty.
  float kx = l + rr > r.w && l + rr > 0 ? r.w / (l + rr) : 1;
  float ky = t + b > r.h && t + b > 0 ? r.h / (t + b) : 1;
  float du = (s->u1 - s->u0) / s->size.x, dv = (s->v1 - s->v0) / s->size.y;
  float xs[4] = {r.x, r.x + l * kx, r.xMax() - rr * kx, r.xMax()};
  // Uses the unscaled borders, so a shrunken corner still shows its whole piece of the sprite.
  float us[4] = {s->u0, s->u0 + l * du, s->u1 - rr * du, s->u1};
  float ys[4] = {r.y, r.y + b * ky, r.yMax() - t * ky, r.yMax()};
  // Listed bottom to top to match ys, hence starting at v1, the sprite's lower edge.
  float vs[4] = {s->v1, s->v1 - b * dv, s->v0 + t * dv, s->v0};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) out.emit(xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j + 1], us[i + 1], vs[j]);
}

}  // namespace fh
