/*
 * Turns canvas-space quads into window-pixel vertices, indices and draw commands. The viewport has
 * to be set before a clip or a quad, since both are converted with the stored scale and half size
 * at the moment they arrive. A quad is dropped if transparent or culled, then mapped, perhaps
 * snapped to whole pixels, and appended. Only the last command can grow, so quads keep their
 * submission order.
 */
#include "engine/ui/UiBatch.h"

#include <algorithm>
#include <cmath>

namespace fh {

// Alpha is clamped before it multiplies the colour: {1, 0.5, 0, 0.5} gives bytes 128, 64, 0, 128,
// packed as 0x80004080.
uint32_t packPremultiplied(Color c) {
  auto ch = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  float a = std::clamp(c.a, 0.0f, 1.0f);
  return ch(c.r * a) | (ch(c.g * a) << 8) | (ch(c.b * a) << 16) | (ch(a) << 24);
}

void UiBatch::clear() {
  vertices_.clear();
  indices_.clear();
  commands_.clear();
  clipped_ = false;
}

void UiBatch::setClip(const UiRect* c) {
  if (!c) {
    clipped_ = false;
    return;
  }
  clipped_ = true;
  clipCanvas_ = *c;
  // Canvas units (lower-left origin) to window pixels (upper-left origin).
  float x0 = half_.x + c->x * scale_, x1 = half_.x + c->xMax() * scale_;
  // The y axis flips, so the clip's upper edge gives the smaller window y.
  float y0 = half_.y - c->yMax() * scale_, y1 = half_.y - c->y * scale_;
  clipWindow_ = {x0, y0, x1 - x0, y1 - y0};
}

bool UiBatch::culled(const Vec2 c[4]) const {
  if (!clipped_) return false;
  float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
  float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
  // Compares bounding boxes, so a rotated quad near a corner may be kept; one that merely touches
  // the edge is kept too.
  return x1 < clipCanvas_.x || x0 > clipCanvas_.xMax() || y1 < clipCanvas_.y || y0 > clipCanvas_.yMax() ||
         clipCanvas_.empty();
}

void UiBatch::quad(const UiTexture& tex, const Vec2 c[4], float u0, float v0, float u1, float v1, uint32_t rgba) {
  if ((rgba >> 24) == 0) return;  // fully transparent
  if (culled(c)) return;
  // Corners: lower-left, upper-left, upper-right, lower-right; v0 is the upper edge.
  Vec2 w[4];
  for (int i = 0; i < 4; ++i) w[i] = {half_.x + c[i].x * scale_, half_.y - c[i].y * scale_};
  bool exact = false;
  if (tex.kind != UiTexture::Kind::Plain && tex.width > 0 && tex.height > 0) {
    const float e = 0.02f;
    bool aligned = std::fabs(w[0].x - w[1].x) < e && std::fabs(w[2].x - w[3].x) < e && std::fabs(w[1].y - w[2].y) < e &&
                   std::fabs(w[0].y - w[3].y) < e;
    exact = aligned && std::fabs((w[3].x - w[0].x) - (u1 - u0) * static_cast<float>(tex.width)) < e &&
            std::fabs((w[0].y - w[1].y) - (v1 - v0) * static_cast<float>(tex.height)) < e;
    if (exact) {
      // The size already matches whole texels within the tolerance, so moving one corner onto the
      // pixel grid brings the others along.
      Vec2 shift{std::round(w[1].x) - w[1].x, std::round(w[1].y) - w[1].y};
      for (Vec2& p : w) p = p + shift;
    }
  }
  bool merge = !commands_.empty();
  if (merge) {
    const UiDrawCommand& last = commands_.back();
    merge = last.texture == tex && last.pixelExact == exact && last.clipped == clipped_ &&
            (!clipped_ || (last.clip.x == clipWindow_.x && last.clip.y == clipWindow_.y && last.clip.w == clipWindow_.w &&
                           last.clip.h == clipWindow_.h));
  }
  if (!merge) {
    UiDrawCommand cmd;
    cmd.texture = tex;
    cmd.pixelExact = exact;
    cmd.clipped = clipped_;
    cmd.clip = clipWindow_;
    // Taken before this quad's indices are appended, so the command starts at them.
    cmd.firstIndex = static_cast<uint32_t>(indices_.size());
    commands_.push_back(cmd);
  }
  uint32_t base = static_cast<uint32_t>(vertices_.size());
  const float us[4] = {u0, u0, u1, u1};
  const float vs[4] = {v1, v0, v0, v1};
  for (int i = 0; i < 4; ++i) vertices_.push_back({w[i].x, w[i].y, us[i], vs[i], rgba});
  const uint32_t idx[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
  indices_.insert(indices_.end(), idx, idx + 6);
  commands_.back().indexCount += 6;
}

}  // namespace fh
