/*
 * Turns JSON descriptions of vector shapes into one packed RGBA texture image plus a table of
 * named sprite rectangles. Each sprite is flattened through its base sprites, drawn shape by shape
 * onto a float canvas with premultiplied alpha, then packed on shelves and converted to bytes. The
 * finished atlas can be written as a binary blob tied to a hash and length of its source text;
 * loading tries such a blob first and falls back to rasterising. Texels from a blob on disk stay
 * there until pixels() needs them and can be dropped again. Bad sprites or documents do not fail a
 * load: they are logged and shown as a placeholder.
 */
#include "engine/ui/Atlas.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/ui/Font.h"

namespace fh {

// ---------------------------------------------------------------------------------------------
// Rasterizer

namespace raster {

namespace {

using json = nlohmann::json;

struct P2 {
  float x, y;
};

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Projects p onto the line through a and b and clamps the foot to the segment. For a (0,0), b
// (10,0), p (13,4) the raw t is 1.3, clamped to 1, leaving (3,4) and a distance of 5. A segment of
// no length keeps t at 0, which gives the distance to a.
float segDistance(P2 p, P2 a, P2 b) {
  float vx = b.x - a.x, vy = b.y - a.y;
  float wx = p.x - a.x, wy = p.y - a.y;
  float l2 = vx * vx + vy * vy;
  float t = l2 > 0 ? clamp01((wx * vx + wy * vy) / l2) : 0;
  float dx = wx - vx * t, dy = wy - vy * t;
  return std::sqrt(dx * dx + dy * dy);
}

// Straight-alpha colour stops.
struct Paint {
  enum Kind { Solid, Linear, Radial } kind = Solid;
  Color solid{1, 1, 1, 1};
  // Pixels, already scaled: a is the start of a linear gradient or the centre of a radial one, b
  // is the end of a linear one.
  P2 a{}, b{};
  float radius = 1;
  // Sorted by offset and at least two long for a gradient; at() reads front and back without
  // checking.
  std::vector<std::pair<float, Color>> stops;
  float opacity = 1;

  // Reduces the point to one number t along the gradient, 0 at the start or centre and 1 at the
  // end or radius, then looks t up in the stops. Points outside that span take the colour of the
  // nearer end.
  Color at(P2 p) const {
    Color c;
    if (kind == Solid) {
      c = solid;
    } else {
      float t;
      if (kind == Linear) {
        float vx = b.x - a.x, vy = b.y - a.y;
        float l2 = vx * vx + vy * vy;
        t = l2 > 0 ? ((p.x - a.x) * vx + (p.y - a.y) * vy) / l2 : 0;
      } else {
        float dx = p.x - a.x, dy = p.y - a.y;
        t = radius > 0 ? std::sqrt(dx * dx + dy * dy) / radius : 0;
      }
      t = clamp01(t);
      if (t <= stops.front().first) c = stops.front().second;
      else if (t >= stops.back().first) c = stops.back().second;
      else {
        // The first stop at or beyond t closes the span, so two stops with the same offset make a
        // hard edge. With offsets 0, 0.5, 0.5 and 1, a t of 0.5 takes the second stop, while
        // anything just above it starts from the third.
        for (size_t i = 1; i < stops.size(); ++i)
          if (t <= stops[i].first) {
            float t0 = stops[i - 1].first, t1 = stops[i].first;
            float k = t1 > t0 ? (t - t0) / (t1 - t0) : 0;
            const Color &c0 = stops[i - 1].second, &c1 = stops[i].second;
            c = {c0.r + (c1.r - c0.r) * k, c0.g + (c1.g - c0.g) * k, c0.b + (c1.b - c0.b) * k, c0.a + (c1.a - c0.a) * k};
            break;
          }
      }
    }
    // The colour is still straight here, so opacity touches alpha alone; blend() does the
    // premultiplying.
    c.a *= opacity;
    return c;
  }
};

bool parseColour(const json& j, Color& out, std::string& err) {
  if (j.is_string()) {
    bool ok = true;
    out = Color::fromHex(j.get<std::string>(), &ok);
    if (!ok) err = "bad colour '" + j.get<std::string>() + "' (expected #RRGGBB or #RRGGBBAA)";
    return ok;
  }
  err = "a colour must be a text #RRGGBB or #RRGGBBAA";
  return false;
}

// Reads [x, y] in sprite units and multiplies by s to get pixels; pass 1 to keep units. The text
// in what opens the error message.
bool point(const json& j, float s, P2& out, std::string& err, const char* what) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) {
    err = std::string(what) + ": expected [x, y]";
    return false;
  }
  out = {j[0].get<float>() * s, j[1].get<float>() * s};
  return true;
}

// Fills p from "opacity" and "fill", leaving the defaults of Paint where a key is absent. Gradient
// coordinates are scaled to pixels, stop offsets are not, as they are fractions of the gradient's
// length.
bool parsePaint(const json& shape, float s, Paint& p, std::string& err) {
  if (shape.contains("opacity")) {
    if (!shape["opacity"].is_number()) {
      err = "opacity must be a number";
      return false;
    }
    p.opacity = shape["opacity"].get<float>();
  }
  if (!shape.contains("fill")) return true;  // white
  const json& f = shape["fill"];
  if (f.is_string()) return parseColour(f, p.solid, err);
  if (!f.is_object()) {
    err = "fill must be a colour or a gradient object";
    return false;
  }
  // When both kinds are given, "linear" wins and "radial" is not read.
  if (f.contains("linear")) {
    const json& l = f["linear"];
    if (!l.is_array() || l.size() != 2) {
      err = "fill.linear: expected [[x0, y0], [x1, y1]]";
      return false;
    }
    if (!point(l[0], s, p.a, err, "fill.linear") || !point(l[1], s, p.b, err, "fill.linear")) return false;
    p.kind = Paint::Linear;
  } else if (f.contains("radial")) {
    const json& r = f["radial"];
    if (!r.is_array() || r.size() != 3 || !r[0].is_number() || !r[1].is_number() || !r[2].is_number()) {
      err = "fill.radial: expected [cx, cy, radius]";
      return false;
    }
    p.a = {r[0].get<float>() * s, r[1].get<float>() * s};
    p.radius = r[2].get<float>() * s;
    p.kind = Paint::Radial;
  } else {
    err = "fill: a gradient needs \"linear\" or \"radial\"";
    return false;
  }
  if (!f.contains("stops") || !f["stops"].is_array() || f["stops"].size() < 2) {
    err = "fill.stops: expected at least two [offset, colour] pairs";
    return false;
  }
  for (const auto& st : f["stops"]) {
    if (!st.is_array() || st.size() != 2 || !st[0].is_number()) {
      err = "fill.stops: each stop is [offset, colour]";
      return false;
    }
    Color c;
    if (!parseColour(st[1], c, err)) return false;
    p.stops.push_back({st[0].get<float>(), c});
  }
  // The stable sort keeps stops of equal offset in the order they were written, which decides
  // which colour lies on which side of a hard edge.
  std::stable_sort(p.stops.begin(), p.stops.end(), [](auto& x, auto& y) { return x.first < y.first; });
  return true;
}

// Source-over blending of a straight colour onto the premultiplied canvas, with coverage scaling
// the alpha. Red at alpha 0.5 and full coverage over opaque white gives (1, 0.5, 0.5, 1). The
// position is not checked here, so callers must clip to the canvas first.
void blend(Canvas& c, int x, int y, Color src, float cov) {
  float a = src.a * cov;
  if (a <= 0) return;
  float* d = &c.rgba[(static_cast<size_t>(y) * c.w + x) * 4];
  float k = 1 - a;
  d[0] = src.r * a + d[0] * k;
  d[1] = src.g * a + d[1] * k;
  d[2] = src.b * a + d[2] * k;
  d[3] = a + d[3] * k;
}

// A pixel coordinate within [lo, hi]; NaN gives lo.
int pixelIn(float v, int lo, int hi) {
  // Written as a negated test because comparisons with NaN are false. Both limits are tested
  // before the cast, since converting a float outside the range of int is undefined.
  if (!(v > static_cast<float>(lo))) return lo;
  if (v >= static_cast<float>(hi)) return hi;
  return static_cast<int>(v);
}

// Fills by a signed distance function over a pixel box.
template <class Sdf>
void fillSdf(Canvas& c, float bx0, float by0, float bx1, float by1, const Paint& paint, float outline, float soft, Sdf sdf) {
  // The edge fades over aa pixels centred on distance 0: coverage is 1 at -aa/2, 0.5 on the edge
  // and 0 at +aa/2. The minimum of one pixel is ordinary antialiasing; a larger soft blurs the
  // edge.
  float aa = std::max(1.0f, soft);
  // The box must also cover what lies outside the shape, half the outline and half the fade, or
  // both would be cut off straight.
  float grow = aa + outline;
  int x0 = pixelIn(std::floor(bx0 - grow), 0, c.w);
  int y0 = pixelIn(std::floor(by0 - grow), 0, c.h);
  // The upper bounds are exclusive, hence the extra 1, and are clipped to the canvas so that
  // blend() gets valid positions.
  int x1 = pixelIn(std::ceil(bx1 + grow) + 1, 0, c.w);
  int y1 = pixelIn(std::ceil(by1 + grow) + 1, 0, c.h);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      // Distance and paint are sampled at the pixel's centre.
      P2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
      float d = sdf(p);
      // Turns the filled shape into a band of the outline's width centred on its edge. With an
      // outline of 4, a point 2 pixels inside or outside the edge gets distance 0 and is the
      // band's own edge.
      if (outline > 0) d = std::fabs(d) - outline * 0.5f;
      float cov = clamp01(0.5f - d / aa);
      if (cov > 0) blend(c, x, y, paint.at(p), cov);
    }
}

// Every number of a sprite lies within this many units of 0 (the largest sprite is 2048 units;
// the shipped ones use no number beyond 420). Larger ones, and those beyond a float, are refused
// before anything is drawn.
constexpr double kMaxUnits = 10000;
// In sprite units, before the atlas scale is applied.
constexpr float kMaxGlyphSize = 1024;

// Walks the whole description and stops at the first number out of range. place grows into a path
// on the way down, so the message can point at something like /shapes/2/rect/0.
bool numbersInRange(const json& j, const std::string& place, std::string& err) {
  if (j.is_number()) {
    const double v = j.get<double>();
    // Compared as a double, before any code narrows the value to float.
    if (!(v >= -kMaxUnits && v <= kMaxUnits)) {
      err = place + ": " + jsonExcerpt(j) + " is beyond the " + std::to_string(static_cast<int>(kMaxUnits)) +
            " units a sprite may use";
      return false;
    }
    return true;
  }
  if (j.is_array()) {
    for (size_t i = 0; i < j.size(); ++i)
      if (!numbersInRange(j[i], place + "/" + std::to_string(i), err)) return false;
  } else if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it)
      if (!numbersInRange(it.value(), place + "/" + textExcerpt(it.key(), 40), err)) return false;
  }
  return true;
}

// An absent optional key succeeds and leaves out as it was, so callers set their default there
// first. A key that is present with the wrong type fails even when it is optional.
bool numberAt(const json& shape, const char* key, float& out, std::string& err, bool required = true) {
  if (!shape.contains(key)) {
    if (required) err = std::string("missing \"") + key + "\"";
    return !required;
  }
  if (!shape[key].is_number()) {
    err = std::string("\"") + key + "\" must be a number";
    return false;
  }
  out = shape[key].get<float>();
  return true;
}

// Appends the scaled points to out. Callers pass a null value when the key is missing, which fails
// the array test and yields the same message as a list that is too short.
bool pointList(const json& j, float s, std::vector<P2>& out, std::string& err, size_t minCount) {
  if (!j.is_array() || j.size() < minCount) {
    err = "\"points\": expected at least " + std::to_string(minCount) + " [x, y] points";
    return false;
  }
  for (const auto& pt : j) {
    P2 p;
    if (!point(pt, s, p, err, "points")) return false;
    out.push_back(p);
  }
  return true;
}

// Needs at least one point, as the box starts from the first. The sign comes from the nonzero
// winding rule, so parts where the outline overlaps itself in the same direction stay filled.
void fillPolygon(Canvas& c, const std::vector<P2>& pts, const Paint& paint, float outline, float soft) {
  float bx0 = pts[0].x, bx1 = pts[0].x, by0 = pts[0].y, by1 = pts[0].y;
  for (auto& p : pts) bx0 = std::min(bx0, p.x), bx1 = std::max(bx1, p.x), by0 = std::min(by0, p.y), by1 = std::max(by1, p.y);
  size_t n = pts.size();
  fillSdf(c, bx0, by0, bx1, by1, paint, outline, soft, [&](P2 p) {
    float dmin = 1e30f;
    int winding = 0;
    // j starts at the last point and trails i, so the closing edge from last to first is included
    // without repeating a point in the list.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      const P2 &a = pts[j], &b = pts[i];
      dmin = std::min(dmin, segDistance(p, a, b));
      // Each edge counts its lower y but not its upper one, so a vertex shared by two edges is not
      // counted twice. The cross product keeps the crossings on one side of p: for the edge (0,0)
      // to (0,10), p (-5,5) gives 50 and counts, p (5,5) gives -50 and does not.
      if (a.y <= p.y) {
        if (b.y > p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) > 0) ++winding;
      } else if (b.y <= p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) < 0) {
        --winding;
      }
    }
    return winding != 0 ? -dmin : dmin;
  });
}

// Renders one character in white and uses the result purely as a coverage mask for the paint. The
// mask is centred by its visible pixels and not by the font's metrics, so a glyph sits optically
// in the middle of its point.
bool drawGlyph(Canvas& c, const json& shape, const Paint& paint, std::string& err) {
  if (!shape.contains("char") || !shape["char"].is_string()) {
    err = "a glyph needs \"char\" (one character)";
    return false;
  }
  std::u32string cps = utf8ToU32(shape["char"].get<std::string>());
  if (cps.size() != 1) {
    err = "\"char\" must be exactly one character";
    return false;
  }
  P2 centre;
  if (!shape.contains("center") || !point(shape["center"], c.scale, centre, err, "center")) {
    // point() may already have written a more exact message; this one covers the missing key.
    if (err.empty()) err = "a glyph needs \"center\"";
    return false;
  }
  float size = 0;
  if (!numberAt(shape, "size", size, err)) return false;
  if (!(size >= 1 && size <= kMaxGlyphSize)) {
    err = "a glyph's \"size\" must be between 1 and 1024 units";
    return false;
  }
  auto& lib = FontLibrary::instance();
  // The font is asked for at the final pixel size, so the glyph is not resampled: size 24 at scale
  // 1.5 asks for 36.
  int px = std::max(1, static_cast<int>(size * c.scale));
  TTF_Font* f = lib.font(px);
  if (!f) {
    err = "no font to draw glyphs with (install fonts-wqy-microhei)";
    return false;
  }
  if (!TTF_GlyphIsProvided32(f, static_cast<Uint32>(cps[0]))) {
    err = "the font has no glyph for '" + shape["char"].get<std::string>() + "'";
    return false;
  }
  bool bold = shape.contains("bold") && shape["bold"].is_boolean() && shape["bold"].get<bool>();
  // The style stays on the font object, which comes from the shared library, so it is set around
  // this one render and put back before any early return.
  if (bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
  SDL_Surface* s = TTF_RenderGlyph32_Blended(f, static_cast<Uint32>(cps[0]), SDL_Color{255, 255, 255, 255});
  if (bold) TTF_SetFontStyle(f, TTF_STYLE_NORMAL);
  if (!s) {
    err = std::string("glyph rendering failed: ") + TTF_GetError();
    return false;
  }
  // On a little-endian machine this format lays the bytes out as R, G, B, A, which is why alpha is
  // read at offset 3 below.
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(s);
  if (!conv) {
    err = "glyph conversion failed";
    return false;
  }
  const auto* pix = static_cast<const uint8_t*>(conv->pixels);
  // Starts as an inverted box, so the first inked pixel sets all four sides and x1 stays -1 when
  // there is no ink.
  int x0 = conv->w, y0 = conv->h, x1 = -1, y1 = -1;
  for (int y = 0; y < conv->h; ++y)
    for (int x = 0; x < conv->w; ++x)
      if (pix[y * conv->pitch + x * 4 + 3]) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  // A character without ink, such as a space, draws nothing and still succeeds.
  if (x1 >= x0) {
    // Centre the inked box on the point.
    float ox = centre.x - static_cast<float>(x1 - x0 + 1) * 0.5f - static_cast<float>(x0);
    float oy = centre.y - static_cast<float>(y1 - y0 + 1) * 0.5f - static_cast<float>(y0);
    // Rounds to whole pixels so the font's own antialiasing is kept as rendered. Ink in columns 3
    // to 12 centred on 32 gives 32 - 5 - 3 = 24, so it lands in columns 27 to 36.
    int dx = static_cast<int>(std::floor(ox + 0.5f)), dy = static_cast<int>(std::floor(oy + 0.5f));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        int tx = x + dx, ty = y + dy;
        // Glyphs may hang over the canvas edge; those pixels are skipped because blend() does not
        // check.
        if (tx < 0 || ty < 0 || tx >= c.w || ty >= c.h) continue;
        float a = static_cast<float>(pix[y * conv->pitch + x * 4 + 3]) / 255.0f;
        if (a > 0) blend(c, tx, ty, paint.at({static_cast<float>(tx) + 0.5f, static_cast<float>(ty) + 0.5f}), a);
      }
  }
  SDL_FreeSurface(conv);
  return true;
}

}  // namespace

// Divides the premultiplied channels by alpha to give back a straight colour. Zero alpha holds no
// colour to recover and would divide by zero, so it returns transparent black.
Color Canvas::at(int x, int y) const {
  const float* d = &rgba[(static_cast<size_t>(y) * w + x) * 4];
  if (d[3] <= 0) return {0, 0, 0, 0};
  return {d[0] / d[3], d[1] / d[3], d[2] / d[3], d[3]};
}

// Validates one shape, converts its lengths to pixels and hands a distance function to fillSdf().
// The checks for a shape come before its first blended pixel, so a refused shape leaves the canvas
// as it was. Pass err empty: some branches write their own message only if no helper has left one.
bool drawShape(Canvas& c, const json& shape, std::string& err) {
  if (!shape.is_object() || !shape.contains("type") || !shape["type"].is_string()) {
    err = "a shape needs a \"type\"";
    return false;
  }
  const float s = c.scale;
  std::string type = shape["type"].get<std::string>();
  Paint paint;
  if (!parsePaint(shape, s, paint, err)) return false;
  float outline = 0, soft = 0;
  if (!numberAt(shape, "outline", outline, err, false) || !numberAt(shape, "soft", soft, err, false)) return false;
  outline *= s;
  soft *= s;

  if (type == "rect") {
    const json* r = shape.contains("rect") ? &shape["rect"] : nullptr;
    if (!r || !r->is_array() || r->size() != 4) {
      err = "a rect needs \"rect\": [x, y, width, height]";
      return false;
    }
    float v[4];
    for (int i = 0; i < 4; ++i) {
      if (!(*r)[static_cast<size_t>(i)].is_number()) {
        err = "\"rect\" values must be numbers";
        return false;
      }
      v[i] = (*r)[static_cast<size_t>(i)].get<float>() * s;
    }
    float radii[4] = {0, 0, 0, 0};  // top-left, top-right, bottom-right, bottom-left
    if (shape.contains("radius")) {
      const json& rj = shape["radius"];
      if (rj.is_number()) {
        for (float& x : radii) x = rj.get<float>() * s;
      } else if (rj.is_array() && rj.size() == 4) {
        for (size_t i = 0; i < 4; ++i) {
          if (!rj[i].is_number()) {
            err = "\"radius\" values must be numbers";
            return false;
          }
          radii[i] = rj[i].get<float>() * s;
        }
      } else {
        err = "\"radius\" must be a number or [topLeft, topRight, bottomRight, bottomLeft]";
        return false;
      }
    }
    float hw = v[2] * 0.5f, hh = v[3] * 0.5f;
    float cx = v[0] + hw, cy = v[1] + hh;
    // A radius is limited to half the shorter side: on a 40 by 20 rect, 99 becomes 10 and the ends
    // turn into half circles.
    for (float& x : radii) x = std::clamp(x, 0.0f, std::min(hw, hh));
    fillSdf(c, v[0], v[1], v[0] + v[2], v[1] + v[3], paint, outline, soft, [&](P2 p) {
      float px = p.x - cx, py = p.y - cy;
      // y grows downwards, so a negative py is the upper half; the quadrant of the point selects
      // the corner radius.
      float r = py < 0 ? (px < 0 ? radii[0] : radii[1]) : (px < 0 ? radii[3] : radii[2]);
      // Measures from a box shrunk by r and then takes r off, which rounds the corner. For a 40 by
      // 20 rect with r 4, the middle of the right edge gives qx = 20 - 16 = 4 and qy = -6, so 4 +
      // 0 - 4 = 0, exactly on the edge.
      float qx = std::fabs(px) - (hw - r), qy = std::fabs(py) - (hh - r);
      float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
      return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
    });
    return true;
  }
  if (type == "circle" || type == "ellipse") {
    P2 centre;
    if (!shape.contains("center") || !point(shape["center"], s, centre, err, "center")) {
      if (err.empty()) err = "a circle needs \"center\"";
      return false;
    }
    float rx = 0, ry = 0;
    if (type == "circle") {
      if (!numberAt(shape, "radius", rx, err)) return false;
      ry = rx;
    } else {
      P2 r;
      // Read with a factor of 1, as both branches leave units here and are scaled together below.
      if (!shape.contains("radii") || !point(shape["radii"], 1, r, err, "radii")) {
        if (err.empty()) err = "an ellipse needs \"radii\": [rx, ry]";
        return false;
      }
      rx = r.x, ry = r.y;
    }
    rx *= s, ry *= s;
    if (rx <= 0 || ry <= 0) {
      err = "radius must be above 0";
      return false;
    }
    float m = std::min(rx, ry);
    fillSdf(c, centre.x - rx, centre.y - ry, centre.x + rx, centre.y + ry, paint, outline, soft, [&](P2 p) {
      float dx = (p.x - centre.x) / rx, dy = (p.y - centre.y) / ry;
      // Exact for a circle, an approximation for an ellipse. With radii 20 and 10, a point 2
      // pixels beyond the long end gives (1.1 - 1) * 10 = 1, so fades and outlines come out wider
      // there than at the short ends.
      return (std::sqrt(dx * dx + dy * dy) - 1) * m;
    });
    return true;
  }
  if (type == "polygon" || type == "star") {
    std::vector<P2> pts;
    if (type == "polygon") {
      if (!pointList(shape.contains("points") ? shape["points"] : json(), s, pts, err, 3)) return false;
    } else {
      P2 centre;
      if (!shape.contains("center") || !point(shape["center"], s, centre, err, "center")) {
        if (err.empty()) err = "a star needs \"center\"";
        return false;
      }
      float outer = 0, inner = 0, count = 5, rot = 0;
      if (!numberAt(shape, "outer", outer, err) || !numberAt(shape, "inner", inner, err) ||
          !numberAt(shape, "count", count, err, false) || !numberAt(shape, "rotation", rot, err, false))
        return false;
      if (!(count >= 2 && count <= 64) || outer <= 0) {
        err = "a star needs a count from 2 to 64 and outer > 0";
        return false;
      }
      // A fractional count is cut down, so 5.9 draws five points.
      int n = static_cast<int>(count);
      // Outer and inner points alternate in steps of 180/n degrees, 36 for five points. Positive
      // rotation turns clockwise, as x takes the sine and y runs downwards.
      for (int i = 0; i < n * 2; ++i) {
        float r = (i % 2 == 0 ? outer : inner) * s;
        float ang = (rot + 180.0f * static_cast<float>(i) / static_cast<float>(n)) * kDeg2Rad;
        pts.push_back({centre.x + r * std::sin(ang), centre.y - r * std::cos(ang)});  // 0: point up
      }
    }
    fillPolygon(c, pts, paint, outline, soft);
    return true;
  }
  if (type == "stroke") {
    std::vector<P2> pts;
    if (!pointList(shape.contains("points") ? shape["points"] : json(), s, pts, err, 2)) return false;
    float width = 0;
    if (!numberAt(shape, "width", width, err)) return false;
    width *= s;
    bool closed = shape.contains("closed") && shape["closed"].is_boolean() && shape["closed"].get<bool>();
    float bx0 = pts[0].x, bx1 = pts[0].x, by0 = pts[0].y, by1 = pts[0].y;
    for (auto& p : pts) bx0 = std::min(bx0, p.x), bx1 = std::max(bx1, p.x), by0 = std::min(by0, p.y), by1 = std::max(by1, p.y);
    float hwid = width * 0.5f;
    // Subtracting half the width from the distance to the nearest segment gives round caps and
    // joins without further code. The outline argument is 0, so "outline" has no effect on a
    // stroke.
    fillSdf(c, bx0 - hwid, by0 - hwid, bx1 + hwid, by1 + hwid, paint, 0, soft, [&](P2 p) {
      float d = 1e30f;
      for (size_t i = 1; i < pts.size(); ++i) d = std::min(d, segDistance(p, pts[i - 1], pts[i]));
      if (closed) d = std::min(d, segDistance(p, pts.back(), pts.front()));
      return d - hwid;
    });
    return true;
  }
  if (type == "glyph") return drawGlyph(c, shape, paint, err);
  err = "unknown shape type '" + type + "' (rect, circle, ellipse, polygon, star, stroke, glyph)";
  return false;
}

}  // namespace raster

// ---------------------------------------------------------------------------------------------
// Sprite references

SpriteRef SpriteRef::parse(const std::string& t) {
  // Splits at the last colon, so "ui/icons:star" gives the atlas "ui/icons" and the name "star",
  // and an earlier colon stays in the atlas part. Without a colon the whole text becomes the name
  // and the atlas stays empty.
  SpriteRef r;
  auto colon = t.rfind(':');
  if (colon == std::string::npos) r.name = t;
  else r.atlas = t.substr(0, colon), r.name = t.substr(colon + 1);
  return r;
}

// Accepts null or an empty text as no reference, the short text form, or an object with both
// parts.
bool FieldCodec<SpriteRef>::fromJson(const nlohmann::json& j, SpriteRef& out, FieldContext&, std::string& err) {
  if (j.is_null()) {
    out = {};
    return true;
  }
  if (j.is_string()) {
    out = SpriteRef::parse(j.get<std::string>());
    // A bare name cannot be resolved without its atlas, so it is refused; a text with neither part
    // is a valid empty reference.
    if (out.atlas.empty() && !out.name.empty()) {
      err = "expected \"Atlas/name:sprite\"";
      return false;
    }
    return true;
  }
  if (j.is_object() && j.contains("atlas") && j["atlas"].is_string() && j.contains("sprite") && j["sprite"].is_string()) {
    out.atlas = j["atlas"].get<std::string>();
    out.name = j["sprite"].get<std::string>();
    return true;
  }
  err = "expected \"Atlas/name:sprite\" or {\"atlas\": \"Atlas/name\", \"sprite\": \"sprite\"}";
  return false;
}

// ---------------------------------------------------------------------------------------------
// Building an atlas

struct AtlasBuilder {
  using json = nlohmann::json;
  // One image on its way into the atlas. size and border are in sprite units and do not change
  // with the atlas scale.
  struct Item {
    std::string name;
    Vec2 size;
    Vec4 border;
    // Pixels: the size times the atlas scale, rounded up.
    int w = 0, h = 0;
    std::vector<float> rgba;  // premultiplied floats; empty: placeholder
    // Where the image's own first pixel lies in the atlas, padding excluded; pack() sets it.
    int x = 0, y = 0;
  };

  // Margin on each side of an image. The inner texel repeats the image's edge and the outer one
  // stays clear, so two neighbours are four texels apart and filtering does not mix them.
  static constexpr int kPad = 2;

  static void placeholderPixels(Item& it) {
    // The pixels are fixed at 16 by 16 whatever size the sprite is shown at. They are all opaque,
    // so the values below count as premultiplied as they stand.
    it.w = it.h = 16;
    it.rgba.assign(16 * 16 * 4, 0);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        bool m = ((x / 4) + (y / 4)) % 2 == 0;
        float* d = &it.rgba[(static_cast<size_t>(y) * 16 + x) * 4];
        d[0] = 1, d[1] = m ? 0 : 0.2f, d[2] = 1, d[3] = 1;  // magenta checks: impossible to miss
        if (!m) d[0] = d[2] = 0.55f;
      }
  }

  // Resolves "$name" colours through the palette, recursively through a shape.
  static bool substitute(json& j, const json& palette, std::string& err) {
    // Any text starting with $ is replaced, whatever key it stands under.
    if (j.is_string()) {
      const std::string s = j.get<std::string>();
      if (!s.empty() && s[0] == '$') {
        std::string key = s.substr(1);
        if (!palette.is_object() || !palette.contains(key) || !palette[key].is_string()) {
          err = "colour variable '" + s + "' is not in the palette";
          return false;
        }
        // The palette's value is taken as it is and not looked up again, so an entry cannot refer
        // to another entry.
        j = palette[key];
      }
      return true;
    }
    if (j.is_array() || j.is_object())
      for (auto& v : j)
        if (!substitute(v, palette, err)) return false;
    return true;
  }

  // A sprite's description with "extends" resolved.
  static bool flatten(const json& sprites, const std::string& name, json& out, std::string& err, int depth = 0) {
    // Also what ends a circular "extends": depth counts from 0, so nine linked sprites pass and a
    // tenth is refused.
    if (depth > 8) {
      err = "\"extends\" chain too deep";
      return false;
    }
    // The name must exist, since a const lookup does not create it; callers pass a key they are
    // iterating over or have just checked.
    const json& d = sprites[name];
    if (!d.is_object()) {
      err = "a sprite must be an object with \"size\" and \"shapes\"";
      return false;
    }
    if (d.contains("extends")) {
      if (!d["extends"].is_string() || !sprites.contains(d["extends"].get<std::string>())) {
        err = "\"extends\" names no sprite of this atlas";
        return false;
      }
      // The base goes into out first, so that the sprite's own keys can then be laid over it.
      if (!flatten(sprites, d["extends"].get<std::string>(), out, err, depth + 1)) return false;
      for (auto it = d.begin(); it != d.end(); ++it) {
        if (it.key() == "extends") continue;
        if (it.key() == "shapes") {
          // Appended after the base's shapes, so they are drawn on top of them.
          for (auto& s : it.value()) out["shapes"].push_back(s);
        } else if (it.key() == "palette" && out.contains("palette") && it.value().is_object()) {
          // Merged entry by entry with the sprite's own colours winning. Palette names are
          // resolved after flattening, so a sprite can recolour the shapes it inherits just by
          // redefining a name.
          for (auto p = it.value().begin(); p != it.value().end(); ++p) out["palette"][p.key()] = p.value();
        } else {
          // Other keys, such as size and border, replace the inherited value whole.
          out[it.key()] = it.value();
        }
      }
      return true;
    }
    out = d;
    // Guarantees the key for the appending above and for rasterize(), which reads it through a
    // const reference.
    if (!out.contains("shapes")) out["shapes"] = json::array();
    return true;
  }

  // Expects a flattened description. It fills the item's size, border and pixels, and on failure
  // err names the key or the index of the shape at fault.
  static bool rasterize(const json& desc, float scale, Item& it, std::string& err) {
    static const std::set<std::string> keys = {"size", "border", "shapes", "palette", "extends", "comment"};
    for (auto k = desc.begin(); k != desc.end(); ++k)
      if (!keys.count(k.key())) {
        err = "unknown key \"" + textExcerpt(k.key()) + "\"";
        return false;
      }
    // Runs before any number is narrowed to float or used to size the canvas.
    if (!raster::numbersInRange(desc, "", err)) return false;
    if (!desc.contains("size") || !desc["size"].is_array() || desc["size"].size() != 2 || !desc["size"][0].is_number() ||
        !desc["size"][1].is_number()) {
      err = "\"size\": expected [width, height]";
      return false;
    }
    it.size = {desc["size"][0].get<float>(), desc["size"][1].get<float>()};
    if (it.size.x <= 0 || it.size.y <= 0 || it.size.x > 2048 || it.size.y > 2048) {
      err = "\"size\" must be between 1 and 2048 units";
      return false;
    }
    if (desc.contains("border")) {
      const json& b = desc["border"];
      if (!b.is_array() || b.size() != 4) {
        err = "\"border\": expected [left, top, right, bottom]";
        return false;
      }
      float v[4];
      for (size_t i = 0; i < 4; ++i) {
        if (!b[i].is_number() || b[i].get<float>() < 0) {
          err = "\"border\" values must be numbers of 0 or more";
          return false;
        }
        v[i] = b[i].get<float>();
      }
      it.border = {v[0], v[1], v[2], v[3]};
    }
    if (!desc["shapes"].is_array()) {
      err = "\"shapes\" must be a list";
      return false;
    }
    // Rounded up so that a partly covered last row or column is kept: 10.5 units at scale 1.5 are
    // 15.75, hence 16 pixels.
    it.w = std::max(1, static_cast<int>(std::ceil(it.size.x * scale)));
    it.h = std::max(1, static_cast<int>(std::ceil(it.size.y * scale)));
    raster::Canvas canvas(it.w, it.h, scale);
    json palette = desc.contains("palette") ? desc["palette"] : json::object();
    for (size_t i = 0; i < desc["shapes"].size(); ++i) {
      // A copy, because substitute() rewrites colours in place and the description stays const.
      json shape = desc["shapes"][i];
      // A fresh text for each shape, as drawShape() relies on starting with an empty one.
      std::string e;
      if (!substitute(shape, palette, e) || !raster::drawShape(canvas, shape, e)) {
        err = "shape " + std::to_string(i) + ": " + e;
        return false;
      }
    }
    it.rgba = std::move(canvas.rgba);
    return true;
  }

  // Shared by rasterised and pre-rasterised atlases, so loading the same path twice gives two
  // different numbers. The first one handed out is 1.
  static unsigned nextSerial() {
    static unsigned serials = 0;
    return ++serials;
  }

  // Returns an atlas even for unreadable text. A document-level error leaves just the placeholder
  // in the image, while an error in one sprite affects that sprite alone.
  static std::shared_ptr<Atlas> build(const std::string& text, const std::string& path) {
    auto atlas = std::make_shared<Atlas>();
    atlas->path_ = path;
    atlas->serial_ = nextSerial();
    std::vector<Item> items;
    Item ph;
    // The placeholder travels through packing as a sprite with an empty name and is taken out of
    // the table afterwards.
    ph.name = "";
    ph.size = {64, 64};
    placeholderPixels(ph);
    items.push_back(ph);

    json root;
    float scale = 1;
    bool ok = true;
    if (JsonParse parsed = parseJson(text)) {
      root = std::move(parsed.value);
    } else {
      atlas->report(fmt::format("atlas {}: {}; its sprites show as placeholders", path, parsed.message));
      ok = false;
    }
    if (ok && (!root.is_object() || !root.contains("sprites") || !root["sprites"].is_object())) {
      atlas->report(fmt::format("atlas {}: expected {{\"sprites\": {{\"name\": {{...}}}}}}; its sprites show as placeholders", path));
      ok = false;
    }
    if (ok && root.contains("scale")) {
      if (root["scale"].is_number() && root["scale"].get<float>() > 0 && root["scale"].get<float>() <= 4) {
        scale = root["scale"].get<float>();
      } else {
        atlas->report(fmt::format("atlas {}: \"scale\" must be a number in (0, 4]; using 1", path));
      }
    }
    std::vector<std::pair<std::string, Vec2>> brokenSprites;
    if (ok) {
      const json& sprites = root["sprites"];
      for (auto s = sprites.begin(); s != sprites.end(); ++s) {
        const std::string& name = s.key();
        if (!name.empty() && name[0] == '_') continue;  // a base for "extends" only
        Item it;
        it.name = name;
        json desc;
        std::string err;
        if (!flatten(sprites, name, desc, err) || !rasterize(desc, scale, it, err)) {
          atlas->report(fmt::format("atlas {}: sprite '{}': {}; it shows as a placeholder", path, name, err));
          // A broken sprite keeps the size it asked for where that can be read, so layouts relying
          // on it hold; otherwise it is 64 by 64 units.
          Vec2 sz{64, 64};
          if (desc.is_object() && desc.contains("size") && desc["size"].is_array() && desc["size"].size() == 2 &&
              desc["size"][0].is_number() && desc["size"][1].is_number())
            sz = {desc["size"][0].get<float>(), desc["size"][1].get<float>()};
          brokenSprites.push_back({name, sz});
          continue;
        }
        items.push_back(std::move(it));
      }
    }
    // Set for document-level errors alone. It stops sprite() from logging every name asked of an
    // atlas whose failure is already reported.
    atlas->broken_ = !ok;
    pack(*atlas, items, scale);
    // Must follow pack(), which creates the entry with its place in the image. Erasing it
    // afterwards keeps the empty name out of find() and spriteNames().
    atlas->placeholder_ = atlas->sprites_[""];
    atlas->placeholder_.placeholder = true;
    atlas->sprites_.erase("");
    for (auto& [name, sz] : brokenSprites) {
      // Broken sprites share the placeholder's texels: the copy keeps its rectangle and flag and
      // changes name and size.
      Sprite s = atlas->placeholder_;
      s.name = name;
      s.size = sz;
      atlas->sprites_[name] = s;
    }
    return atlas;
  }

  // Places the images left to right on shelves, then writes texels and sprite records. The order
  // list holds pointers into items, so items must not grow or move during the call.
  static void pack(Atlas& atlas, std::vector<Item>& items, float scale) {
    std::vector<Item*> order;
    int widest = 0;
    for (auto& it : items) order.push_back(&it), widest = std::max(widest, it.w);
    // Tallest first, so the images on a shelf are of similar height and little is wasted above
    // them. The stable sort makes the layout repeatable for equal heights.
    std::stable_sort(order.begin(), order.end(), [](Item* a, Item* b) { return a->h > b->h; });
    // Doubles until the widest image fits and a square of that width would hold the padded area,
    // stopping at 4096. A widest image of 300 needs 304 with padding, so 256 becomes 512.
    int width = 256;
    long area = 0;
    for (auto& it : items) area += static_cast<long>(it.w + kPad * 2) * (it.h + kPad * 2);
    while (width < 4096 && (width < widest + kPad * 2 || static_cast<long>(width) * width < area)) width *= 2;
    int x = 0, y = 0, shelf = 0;
    for (Item* it : order) {
      int w = it->w + kPad * 2, h = it->h + kPad * 2;
      // The shelf is full: move down by its tallest image and start again at the left.
      if (x + w > width) {
        y += shelf;
        x = 0;
        shelf = 0;
      }
      it->x = x + kPad;
      it->y = y + kPad;
      x += w;
      shelf = std::max(shelf, h);
    }
    // As tall as the shelves need (whole rows of four texels): textures need not be powers of two,
    // and rounding up to one could double what the driver holds.
    const int height = std::max(4, (y + shelf + 3) / 4 * 4);
    atlas.width_ = width;
    atlas.height_ = height;
    atlas.pixels_.assign(static_cast<size_t>(width) * height * 4, 0);
    auto put = [&](int tx, int ty, const float* src) {
      uint8_t* d = &atlas.pixels_[(static_cast<size_t>(ty) * width + tx) * 4];
      // Adding 0.5 rounds to the nearest byte, so 0.5 becomes 128. The bytes stay premultiplied
      // like the floats they come from.
      for (int k = 0; k < 4; ++k) d[k] = static_cast<uint8_t>(std::clamp(src[k], 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    for (Item* it : order) {
      // Copy with one texel of edge extrusion so that filtering at the border stays clean.
      for (int yy = -1; yy <= it->h; ++yy)
        for (int xx = -1; xx <= it->w; ++xx) {
          // Positions one texel outside the image are clamped back to its nearest edge pixel,
          // corners included.
          int sx = std::clamp(xx, 0, it->w - 1), sy = std::clamp(yy, 0, it->h - 1);
          put(it->x + xx, it->y + yy, &it->rgba[(static_cast<size_t>(sy) * it->w + sx) * 4]);
        }
      Sprite s;
      s.name = it->name;
      s.size = it->size;
      s.border = it->border;
      s.px = it->x, s.py = it->y, s.pw = it->w, s.ph = it->h;
      // The texture coordinates span the image alone, without the repeated edge around it.
      s.u0 = static_cast<float>(it->x) / static_cast<float>(width);
      s.v0 = static_cast<float>(it->y) / static_cast<float>(height);
      s.u1 = static_cast<float>(it->x + it->w) / static_cast<float>(width);
      s.v1 = static_cast<float>(it->y + it->h) / static_cast<float>(height);
      atlas.sprites_[it->name] = s;
    }
    (void)scale;
  }
};

// Besides logging, keeps the message, so that baked() can store it and a later load from the blob
// can log it again.
void Atlas::report(std::string problem) {
  log().error("{}", problem);
  problems_.push_back(std::move(problem));
}

std::shared_ptr<Atlas> Atlas::fromJson(const std::string& text, const std::string& path) {
  return AtlasBuilder::build(text, path);
}

// ---------------------------------------------------------------------------------------------
// Pre-rasterised atlases: the build rasterises the shipped descriptions once and writes them
// beside the other generated resources; a baked file serves only the description it was made
// from (same text), anything else is rasterised as before.

namespace {

constexpr char kBakedMagic[8] = {'F', 'H', 'A', 'T', 'L', 'A', 'S', '1'};
// Raise it when the layout or the meaning of the stored data changes: fromBakedHead() turns away
// other numbers and the description is rasterised again.
constexpr uint32_t kBakedFormat = 2;  // 2: atlas heights no longer rounded to a power of two

uint64_t textHash(const std::string& text) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  // Read as unsigned so that bytes of 128 and above are not sign-extended before the xor.
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

// Appends values as raw bytes in the machine's own byte order, without field names or padding.
// BakedReader must therefore take back the same types in the same order, so change both together.
struct BakedWriter {
  std::string out;
  template <class T>
  void pod(const T& v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  void text(const std::string& s) {
    // A 32-bit length precedes the bytes, so texts may contain any character, including zero.
    pod(static_cast<uint32_t>(s.size()));
    out += s;
  }
  void sprite(const Sprite& s) {
    text(s.name);
    pod(s.size);
    pod(s.border);
    for (int v : {s.px, s.py, s.pw, s.ph}) pod(static_cast<int32_t>(v));
    for (float v : {s.u0, s.v0, s.u1, s.v1}) pod(v);
    pod(static_cast<uint8_t>(s.placeholder));
  }
};

// Reads what BakedWriter wrote. After the first short read ok stays false and further reads yield
// zeros or empty texts, so callers can read a whole record and test ok once. It refers to the
// buffer and must not outlive it.
struct BakedReader {
  const std::string& in;
  size_t at = 0;
  bool ok = true;
  template <class T>
  T pod() {
    T v{};
    // Compares with what is left instead of adding to the position, which cannot wrap round as
    // long as the position lies within the buffer.
    if (!ok || in.size() - at < sizeof v) {
      ok = false;
      return v;
    }
    // Copied bytewise because values in the buffer need not be aligned.
    std::memcpy(&v, in.data() + at, sizeof v);
    at += sizeof v;
    return v;
  }
  std::string text() {
    const uint32_t n = pod<uint32_t>();
    // The length is checked before it is used, so a damaged one causes no large allocation.
    if (!ok || in.size() - at < n) {
      ok = false;
      return {};
    }
    std::string s = in.substr(at, n);
    at += n;
    return s;
  }
  Sprite sprite() {
    Sprite s;
    s.name = text();
    s.size = pod<Vec2>();
    s.border = pod<Vec4>();
    // The comma operator fixes the order left to right, matching the loops in
    // BakedWriter::sprite().
    s.px = pod<int32_t>(), s.py = pod<int32_t>(), s.pw = pod<int32_t>(), s.ph = pod<int32_t>();
    s.u0 = pod<float>(), s.v0 = pod<float>(), s.u1 = pod<float>(), s.v1 = pod<float>();
    s.placeholder = pod<uint8_t>() != 0;
    return s;
  }
};

}  // namespace

// Layout: a fixed prefix (magic, format, the description's hash and length, the length of the
// head), the head (size, flags, logged problems, sprites), then the texels.
constexpr size_t kBakedPrefix = sizeof kBakedMagic + sizeof(uint32_t) + 3 * sizeof(uint64_t);

// Writes the head into its own buffer first, because the prefix must state its length. The source
// text is not stored, just its hash and length, which tie the result to that exact text.
std::string Atlas::baked(const std::string& sourceText) const {
  BakedWriter head;
  head.pod(static_cast<int32_t>(width_));
  head.pod(static_cast<int32_t>(height_));
  head.pod(static_cast<uint8_t>(broken_));
  head.pod(static_cast<uint32_t>(problems_.size()));
  for (const std::string& p : problems_) head.text(p);
  head.sprite(placeholder_);
  std::vector<const Sprite*> sprites;
  for (const auto& [name, sprite] : sprites_) sprites.push_back(&sprite);
  // Sorted by name so that the bytes do not depend on the iteration order of the sprite table.
  std::sort(sprites.begin(), sprites.end(), [](const Sprite* a, const Sprite* b) { return a->name < b->name; });
  head.pod(static_cast<uint32_t>(sprites.size()));
  for (const Sprite* sp : sprites) head.sprite(*sp);

  BakedWriter w;
  w.out.append(kBakedMagic, sizeof kBakedMagic);
  w.pod(kBakedFormat);
  w.pod(textHash(sourceText));
  w.pod(static_cast<uint64_t>(sourceText.size()));
  w.pod(static_cast<uint64_t>(head.out.size()));
  w.out += head.out;
  // Goes through pixels() and not the member, as the texels may still be waiting in a file.
  const auto& texels = pixels();
  w.out.append(reinterpret_cast<const char*>(texels.data()), texels.size());
  return std::move(w.out);
}

// The atlas described by the prefix and head, without its texels; none when the file was made
// from another description (or by another build), or is damaged (`texelBytes` is what follows).
std::shared_ptr<Atlas> Atlas::fromBakedHead(const std::string& prefixAndHead, uint64_t texelBytes,
                                            const std::string& sourceText, const std::string& path) {
  BakedReader r{prefixAndHead};
  if (prefixAndHead.size() < kBakedPrefix || std::memcmp(prefixAndHead.data(), kBakedMagic, sizeof kBakedMagic) != 0)
    return nullptr;
  r.at = sizeof kBakedMagic;
  // The operands are evaluated left to right, which matches the order of the fields. A mismatch
  // here just means another format or source and returns without a log line, unlike the damage
  // reported further down.
  if (r.pod<uint32_t>() != kBakedFormat || r.pod<uint64_t>() != textHash(sourceText) ||
      r.pod<uint64_t>() != sourceText.size())
    return nullptr;
  const uint64_t headBytes = r.pod<uint64_t>();
  auto atlas = std::make_shared<Atlas>();
  atlas->path_ = path;
  const int32_t w = r.pod<int32_t>(), h = r.pod<int32_t>();
  atlas->broken_ = r.pod<uint8_t>() != 0;
  const uint32_t problems = r.pod<uint32_t>();
  // Testing ok in the loop stops it at the first short read, even if a damaged count is in the
  // billions.
  for (uint32_t i = 0; r.ok && i < problems; ++i) atlas->problems_.push_back(r.text());
  atlas->placeholder_ = r.sprite();
  const uint32_t count = r.pod<uint32_t>();
  for (uint32_t i = 0; r.ok && i < count; ++i) {
    Sprite s = r.sprite();
    if (r.ok) atlas->sprites_.emplace(s.name, std::move(s));
  }
  const bool sized = w > 0 && h > 0 && w <= 16384 && h <= 16384;
  // The reading must end exactly where the prefix says the head ends and use up the buffer, and
  // the texels must fill the image exactly: 256 by 40 needs 40960 bytes.
  if (!r.ok || r.at != kBakedPrefix + headBytes || r.at != prefixAndHead.size() || !sized ||
      texelBytes != static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4) {
    log().warn("atlas {}: its pre-rasterised file is damaged; rasterising the description instead", path);
    return nullptr;
  }
  atlas->width_ = w;
  atlas->height_ = h;
  // Taken after the checks, so a rejected file uses up no serial.
  atlas->serial_ = AtlasBuilder::nextSerial();
  for (const std::string& p : atlas->problems_) log().error("{}", p);  // as when rasterised here
  return atlas;
}

namespace {
// The length of the prefix and head of a baked file, from its prefix; 0 when it is not one.
uint64_t bakedHeadEnd(const std::string& prefix) {
  if (prefix.size() < kBakedPrefix) return 0;
  uint64_t head = 0;
  // The head's length is the last field of the prefix.
  std::memcpy(&head, prefix.data() + kBakedPrefix - sizeof head, sizeof head);
  // A head above 16 MiB (1 << 24 bytes) is taken as damage, so that no buffer of that size is
  // requested for it.
  return head > (1u << 24) ? 0 : kBakedPrefix + head;
}
}  // namespace

// Variant for bytes already in memory: the texels are copied at once and no file is remembered, so
// releasePixels() leaves such an atlas alone.
std::shared_ptr<Atlas> Atlas::fromBaked(const std::string& bakedBytes, const std::string& sourceText, const std::string& path) {
  const uint64_t headEnd = bakedHeadEnd(bakedBytes);
  // The call is made for its checks and log line. Zero texel bytes cannot match a positive image
  // size, so it returns null.
  if (headEnd == 0 || headEnd > bakedBytes.size()) return fromBakedHead(bakedBytes, 0, sourceText, path);
  auto atlas = fromBakedHead(bakedBytes.substr(0, headEnd), bakedBytes.size() - headEnd, sourceText, path);
  if (atlas) atlas->pixels_.assign(bakedBytes.begin() + static_cast<long>(headEnd), bakedBytes.end());
  return atlas;
}

std::shared_ptr<Atlas> Atlas::fromBakedFile(const std::filesystem::path& file, const std::string& sourceText,
                                            const std::string& path) {
  // Opened at the end so that the position gives the file's size.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return nullptr;
  const std::streamoff size = in.tellg();
  in.seekg(0);
  // A file shorter than the prefix gives a short buffer, which fromBakedHead() then refuses.
  std::string head(std::min<size_t>(kBakedPrefix, static_cast<size_t>(std::max<std::streamoff>(size, 0))), '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  const uint64_t headEnd = bakedHeadEnd(head);
  // The rest of the head is read just when its stated length fits within the file; otherwise the
  // incomplete head is refused below.
  if (headEnd > head.size() && headEnd <= static_cast<uint64_t>(size)) {
    head.resize(headEnd);
    in.read(head.data() + kBakedPrefix, static_cast<std::streamsize>(headEnd - kBakedPrefix));
  }
  if (!in) return fromBakedHead(head, 0, sourceText, path);
  auto atlas = fromBakedHead(head, static_cast<uint64_t>(size) - head.size(), sourceText, path);
  // The texels are read when first needed (a texture upload): a run that draws nothing never does.
  if (atlas) atlas->pendingTexels_ = atlas->texelFile_ = PendingTexels{file, head.size()};
  return atlas;
}

// Frees the texel memory of an atlas that can read it back from its file. A rasterised atlas has
// no such file and keeps its pixels, and nothing happens while a read is still pending. Pointers
// into the result of pixels() are invalid afterwards.
void Atlas::releasePixels() const {
  if (!texelFile_ || pendingTexels_) return;
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<uint8_t>().swap(pixels_);
  pendingTexels_ = texelFile_;
}

const std::vector<uint8_t>& Atlas::pixels() const {
  if (!pendingTexels_) return pixels_;
  const PendingTexels from = *pendingTexels_;
  // Cleared before reading, so a file that cannot be read is tried and logged once, not on each
  // call, until releasePixels() sets it again.
  pendingTexels_.reset();
  const size_t bytes = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
  pixels_.assign(bytes, 0);
  std::ifstream in(from.file, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(from.offset));
  in.read(reinterpret_cast<char*>(pixels_.data()), static_cast<std::streamsize>(bytes));
  if (!in || in.gcount() != static_cast<std::streamsize>(bytes)) {
    log().error("atlas {}: cannot read its texels from {}; its sprites stay empty", path_, from.file.string());
    // Drops whatever part was read, so a short file gives a fully transparent image and not half
    // of one.
    std::fill(pixels_.begin(), pixels_.end(), 0);
  }
  return pixels_;
}

std::shared_ptr<Atlas> Atlas::load(const std::string& path, bool logMissing) {
  // The initialiser of a function-local static runs once, so the loader is registered on the first
  // call, before anything is requested below.
  static bool registered = [] {
    resources().registerLoader<Atlas>({".json"}, [](const std::filesystem::path& f, const std::string& p) -> std::shared_ptr<Atlas> {
      // An unreadable file becomes an empty text, so the load goes on and the failure surfaces as
      // a reported parse problem.
      const std::string text = readFile(f).value_or(std::string());
      if (auto bakedFile = resources().find(p, {kBakedExtension}))
        if (auto atlas = fromBakedFile(*bakedFile, text, p)) return atlas;
      return fromJson(text, p);
    });
    return true;
  }();
  (void)registered;
  return logMissing ? resources().load<Atlas>(path) : resources().loadQuiet<Atlas>(path);
}

// One shared atlas without sprites of its own, built on first use; any name asked of it through
// sprite() yields the placeholder.
std::shared_ptr<Atlas> Atlas::placeholderAtlas() {
  static std::shared_ptr<Atlas> a = fromJson("{\"sprites\": {}}", "(placeholder)");
  return a;
}

// Null means the atlas does not list the name. A sprite that failed to build is listed, so it is
// found as its placeholder copy; test its placeholder flag to tell them apart.
const Sprite* Atlas::find(const std::string& name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}

const Sprite& Atlas::sprite(const std::string& name) const {
  if (const Sprite* s = find(name)) return *s;
  if (!broken_) {
    std::lock_guard<std::mutex> lock(reportMutex_);
    // insert() reports whether the name is new, so a missing sprite asked for on every frame is
    // logged once. The mutex guards this set, which changes inside a const method.
    if (reported_.insert(name).second)
      log().error("atlas {}: no sprite '{}'; a placeholder shows instead", path_, name);
  }
  return placeholder_;
}

// Sorted for a stable listing. Broken sprites are included; bases starting with an underscore are
// not.
std::vector<std::string> Atlas::spriteNames() const {
  std::vector<std::string> out;
  for (auto& [n, s] : sprites_) out.push_back(n);
  std::sort(out.begin(), out.end());
  return out;
}

// Returns the stored premultiplied values, and transparent black outside the image. The first call
// may read the texels from disk through pixels().
Color Atlas::texel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const uint8_t* d = &pixels()[(static_cast<size_t>(y) * width_ + x) * 4];
  return {d[0] / 255.0f, d[1] / 255.0f, d[2] / 255.0f, d[3] / 255.0f};
}

// Sums premultiplied channels and divides by the summed alpha, so clear pixels do not darken the
// result. One opaque red and one clear pixel give pure red with alpha 0.5. An unknown name yields
// the mean of the placeholder.
Color Atlas::meanColour(const std::string& name) const {
  const Sprite& s = sprite(name);
  double r = 0, g = 0, b = 0, a = 0;
  long n = 0;
  for (int y = s.py; y < s.py + s.ph; ++y)
    for (int x = s.px; x < s.px + s.pw; ++x) {
      Color c = texel(x, y);
      r += c.r, g += c.g, b += c.b, a += c.a, ++n;
    }
  if (a <= 0 || n == 0) return {0, 0, 0, 0};
  return {static_cast<float>(r / a), static_cast<float>(g / a), static_cast<float>(b / a), static_cast<float>(a / n)};
}

}  // namespace fh
