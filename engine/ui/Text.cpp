/*
 * Turns a string with colour tags into placed glyphs and draws them as textured quads.
 * parseRichText() splits the string into coloured spans, build() measures them, breaks and
 * shortens lines and aligns the result, and populate() emits quads from it. layout() stands
 * between them and rebuilds only when its key differs, so drawing an unchanged text reuses the
 * stored glyphs. Glyphs are measured in whole pixel sizes and scaled back to canvas units with
 * unitsPerPixel.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace fh {

FH_REGISTER_COMPONENT(Text)

void Text::reflect(Reflect<Text>& r) {
  r.field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("align", &Text::align)
      .field("valign", &Text::valign)
      .field("wrap", &Text::wrap)
      .field("richText", &Text::richText)
      .field("lineSpacing", &Text::lineSpacing)
      .field("outlineWidth", &Text::outlineWidth)
      .field("outlineColor", &Text::outlineColor)
      .field("shadow", &Text::shadow)
      .field("shadowColor", &Text::shadowColor)
      .field("shadowOffset", &Text::shadowOffset)
      .field("overflow", &Text::overflow)
      .readable("shownText", [](const Text& t) { return t.shownText(); });
}

// ---------------------------------------------------------------------------------------------
// Rich text

namespace {

// Names match exactly, case included; c stays untouched when none fits.
bool namedColour(const std::string& n, Color& c) {
  static const struct {
    const char* name;
    Color c;
  } names[] = {{"red", {1, 0, 0, 1}},     {"green", {0, 0.5f, 0, 1}}, {"blue", {0, 0, 1, 1}},
               {"white", {1, 1, 1, 1}},   {"black", {0, 0, 0, 1}},    {"yellow", {1, 0.92f, 0.016f, 1}},
               {"orange", {1, 0.65f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}}};
  for (auto& e : names)
    if (n == e.name) {
      c = e.c;
      return true;
    }
  return false;
}

// Accepts a hex value or a name, with or without one pair of matching quotes. Short hex is widened
// by doubling each digit: #f80 becomes #ff8800.
bool parseTagColour(std::string v, Color& c) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  if (!v.empty() && v[0] == '#') {
    bool ok = true;
    if (v.size() == 4 || v.size() == 5) {  // #RGB, #RGBA
      std::string full = "#";
      for (size_t i = 1; i < v.size(); ++i) full += std::string(2, v[i]);
      v = full;
    }
    c = Color::fromHex(v, &ok);
    return ok;
  }
  return namedColour(v, c);
}

}  // namespace

// Open colours sit on a stack, so closing a tag returns to the enclosing colour, and a tag left
// open colours the text to its end. An empty string gives no spans at all.
std::vector<TextSpan> parseRichText(const std::string& s, bool rich) {
  std::vector<TextSpan> spans;
  std::vector<Color> stack;
  std::string current;
  auto flush = [&] {
    if (current.empty()) return;
    TextSpan sp;
    sp.text = utf8ToU32(current);
    sp.hasColor = !stack.empty();
    if (sp.hasColor) sp.color = stack.back();
    // Neighbours of the same colour are joined, so a<color=red></color>b comes out as the single
    // span "ab".
    if (!spans.empty() && spans.back().hasColor == sp.hasColor && (!sp.hasColor || spans.back().color == sp.color))
      spans.back().text += sp.text;
    else
      spans.push_back(std::move(sp));
    current.clear();
  };
  if (!rich) {
    current = s;
    flush();
    return spans;
  }
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '<') {
      size_t close = s.find('>', i);
      if (close != std::string::npos) {
        std::string tag = s.substr(i + 1, close - i - 1);
        if (tag.rfind("color=", 0) == 0) {
          Color c;
          if (parseTagColour(tag.substr(6), c)) {
            // Flush before the stack changes: the text gathered so far belongs to the previous
            // colour.
            flush();
            stack.push_back(c);
            i = close + 1;
            continue;
          }
        } else if (tag == "/color" && !stack.empty()) {
          flush();
          stack.pop_back();
          i = close + 1;
          continue;
        }
      }
    }
    // A '<' that starts no valid tag is copied like any other character and scanning resumes right
    // after it, so a valid tag further on is still found. A closing tag with nothing open also
    // stays as text.
    current += s[i++];
  }
  flush();
  return spans;
}

std::string stripRichText(const std::string& s) {
  std::u32string all;
  for (auto& sp : parseRichText(s, true)) all += sp.text;
  return u32ToUtf8(all);
}

// ---------------------------------------------------------------------------------------------
// Layout

namespace {

// Characters next to which a line may break without a space.
bool isCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x3000 && c <= 0x303F);
}

// Closing punctuation never starts a line.
bool noLineStart(char32_t c) {
  static const char32_t list[] = {U'，', U'。', U'、', U'！', U'？', U'：', U'；', U'）', U'》', U'」', U'』', U'”', U'’',
                                  U',', U'.', U'!', U'?', U':', U';', U')', U']', U'}', U'%'};
  return std::find(std::begin(list), std::end(list), c) != std::end(list);
}

// One measured character before placement; adv is already in canvas units, not pixels.
struct Item {
  char32_t ch;
  float adv;
  Color color;
  bool hasColor;
};

}  // namespace

const Text::Layout& Text::layout() {
  UiRect r{};
  if (auto* rt = rect()) r = rt->localRect();
  return layout(r);
}

const Text::Layout& Text::layout(const UiRect& r) {
  // Rounded to whole pixels: fontSize 32 at scale 1.5 asks for 48 pixels, and build() then gets 32
  // / 48 = 0.667 units per pixel.
  int px = std::clamp(static_cast<int>(fontSize * UiSpace::scale() + 0.5f), 1, 512);
  // Compared field by field: no copies while nothing changed (the common case, every frame).
  bool same = laid_ && key_.pixelSize == px && key_.fontSize == fontSize && key_.lineSpacing == lineSpacing &&
              key_.wrap == wrap && key_.rich == richText && key_.rect.x == r.x && key_.rect.y == r.y &&
              key_.rect.w == r.w && key_.rect.h == r.h && key_.text == text && key_.align == align && key_.valign == valign &&
              key_.overflow == overflow;
  if (!same) {
    // Whatever build() depends on must be both copied here and compared above, or a change to it
    // would keep the old layout. The component's colour, outline and shadow are left out because
    // populate() applies them on each draw.
    Key k;
    k.text = text;
    k.align = align;
    k.valign = valign;
    k.overflow = overflow;
    k.fontSize = fontSize;
    k.lineSpacing = lineSpacing;
    k.wrap = wrap;
    k.rich = richText;
    k.rect = r;
    k.pixelSize = px;
    build(k);
    key_ = std::move(k);
    laid_ = true;
  }
  return layout_;
}

void Text::build(const Key& k) {
  Layout& L = layout_;
  L = Layout{};
  L.pixelSize = k.pixelSize;
  L.unitsPerPixel = fontSize > 0 ? fontSize / static_cast<float>(k.pixelSize) : 0;
  auto& lib = FontLibrary::instance();
  float upp = L.unitsPerPixel;
  float fontLine = static_cast<float>(lib.available() ? lib.lineHeight(k.pixelSize) : k.pixelSize) * upp;
  L.lineHeight = fontLine * lineSpacing;
  const UiRect& r = k.rect;
  // The slack of 0.01 keeps rounding from wrapping a text whose rectangle is exactly as wide as it
  // is. Without wrapping, or with no width, the limit is out of reach.
  float maxW = k.wrap && r.w > 0 ? r.w + 0.01f : 1e30f;

  // Lines of items.
  std::vector<std::vector<Item>> lines(1);
  std::vector<float> widths(1, 0.0f);
  int lastBreak = -1;  // index in the current line after which it may break
  // A text that marks its word ends with zero-width spaces breaks only there (and at spaces), not
  // between any two Chinese characters.
  const bool markedBreaks = text.find("\xE2\x80\x8B") != std::string::npos;
  auto breaksAfter = [markedBreaks](char32_t c) { return c == U' ' || (!markedBreaks && isCjk(c)); };
  for (auto& span : parseRichText(text, richText)) {
    for (char32_t ch : span.text) {
      if (ch == U'\r') continue;
      if (ch == U'\u200B') {
        // The mark itself produces no item; it only records that the line may break after the
        // character before it.
        if (!lines.back().empty()) lastBreak = static_cast<int>(lines.back().size()) - 1;
        continue;
      }
      if (ch == U'\n') {
        lines.emplace_back();
        widths.push_back(0);
        lastBreak = -1;
        continue;
      }
      float adv = lib.available() ? lib.glyph(ch, k.pixelSize).advance * upp : 0;
      auto& line = lines.back();
      // A space never starts a wrap; it hangs over the edge and is trimmed when the line breaks.
      // An empty line takes its first character however wide, so a narrow rectangle still makes
      // progress.
      if (!line.empty() && widths.back() + adv > maxW && ch != U' ') {
        // Break at the last opportunity, or before this character.
        std::vector<Item> carry;
        // If "hello world" overflows at the 'r', the last break is the space at index 5, so cut is
        // 6: "wo" moves down and "hello" stays, without its space.
        int cut = lastBreak >= 0 ? lastBreak + 1 : static_cast<int>(line.size());
        // Closing punctuation takes the preceding character down with it: a full line of four is
        // cut at 3. A line of one character is left whole, since cutting it would leave it empty.
        if (noLineStart(ch) && cut == static_cast<int>(line.size()) && line.size() > 1) cut -= 1;
        carry.assign(line.begin() + cut, line.end());
        line.erase(line.begin() + cut, line.end());
        while (!line.empty() && line.back().ch == U' ') line.pop_back();
        float w = 0;
        for (auto& it : line) w += it.adv;
        widths.back() = w;
        while (!carry.empty() && carry.front().ch == U' ') carry.erase(carry.begin());
        lines.push_back(std::move(carry));
        float cw = 0;
        for (auto& it : lines.back()) cw += it.adv;
        widths.push_back(cw);
        // The old index pointed into the line just cut, so break places are searched again among
        // the carried characters.
        lastBreak = -1;
        for (size_t i = 0; i < lines.back().size(); ++i)
          if (breaksAfter(lines.back()[i].ch)) lastBreak = static_cast<int>(i);
      }
      auto& cur = lines.back();
      // Such a character also allows a break in front of it, even after a Latin letter, unless it
      // is closing punctuation.
      if (!markedBreaks && !cur.empty() && isCjk(ch) && !noLineStart(ch)) lastBreak = static_cast<int>(cur.size()) - 1;
      cur.push_back({ch, adv, span.color, span.hasColor});
      widths.back() += adv;
      if (breaksAfter(ch)) lastBreak = static_cast<int>(cur.size()) - 1;
    }
  }

  if ((k.overflow == "ellipsis" || k.overflow == "ellipsisStart") && r.w > 0) {
    // Three full stops: they sit on the baseline in Latin and Chinese text alike (the CJK font
    // centres its ellipsis glyph).
    const float dotAdv = lib.available() ? lib.glyph(U'.', k.pixelSize).advance * upp : 0;
    const float dotsAdv = 3 * dotAdv;
    const bool cutStart = k.overflow == "ellipsisStart";
    for (size_t li = 0; li < lines.size(); ++li) {
      auto& line = lines[li];
      if (widths[li] <= r.w + 0.01f || line.empty()) continue;
      const Item& edge = cutStart ? line.front() : line.back();
      // Copied before the loop below removes the edge character, whose colour the dots take.
      const std::vector<Item> dots(3, Item{U'.', dotAdv, edge.color, edge.hasColor});
      // With a width of 100, dots of 15 in all and a line of twelve characters of 10, four are
      // dropped: 80 + 15 = 95. If even the dots don't fit, the line is emptied and they are placed
      // anyway.
      while (!line.empty() && widths[li] + dotsAdv > r.w + 0.01f) {
        widths[li] -= cutStart ? line.front().adv : line.back().adv;
        if (cutStart) line.erase(line.begin());
        else line.pop_back();
      }
      line.insert(cutStart ? line.begin() : line.end(), dots.begin(), dots.end());
      widths[li] += dotsAdv;
    }
  }

  size_t n = lines.size();
  L.height = L.lineHeight * static_cast<float>(n);
  float top;
  // y points up, so top is the upper edge of the whole block. For a rectangle from -50 to 50 and
  // two lines of 40, the middle case gives 40. Unknown values act as "middle", and as "center" for
  // align below.
  if (k.valign == "top") top = r.yMax();
  else if (k.valign == "bottom") top = r.y + L.height;
  else top = r.y + r.h * 0.5f + L.height * 0.5f;
  // Line spacing is shared above and below the glyphs: a font line of 40 at spacing 1.5 gives a
  // height of 60 and 10 on either side, so a single line stays centred.
  float extra = (L.lineHeight - fontLine) * 0.5f;
  for (size_t li = 0; li < n; ++li) {
    float w = widths[li];
    float x;
    if (k.align == "left") x = r.x;
    else if (k.align == "right") x = r.xMax() - w;
    else x = r.x + (r.w - w) * 0.5f;
    float lineTop = top - L.lineHeight * static_cast<float>(li) - extra;
    for (auto& it : lines[li]) {
      L.glyphs.push_back({it.ch, x, lineTop, it.color, it.hasColor});
      x += it.adv;
    }
    L.lineWidths.push_back(w);
    // There is at least one line, even for an empty text, so the caret position gets set.
    if (li + 1 == n) L.end = {x, lineTop};
  }
}

// Measures with the same pixel size and advances as build(), but only newlines end a line. With
// advances of 10, "ab\ncde" is 30 wide and two lines high.
Vec2 Text::preferredSize() {
  auto& lib = FontLibrary::instance();
  int px = std::clamp(static_cast<int>(fontSize * UiSpace::scale() + 0.5f), 1, 512);
  float upp = fontSize / static_cast<float>(px);
  float w = 0, best = 0;
  int lines = 1;
  for (auto& span : parseRichText(text, richText))
    for (char32_t ch : span.text) {
      if (ch == U'\n') {
        best = std::max(best, w);
        w = 0;
        ++lines;
        continue;
      }
      if (ch == U'\u200B') continue;  // a break mark, not drawn
      if (lib.available()) w += lib.glyph(ch, px).advance * upp;
    }
  best = std::max(best, w);
  float lh = static_cast<float>(lib.available() ? lib.lineHeight(px) : px) * upp * lineSpacing;
  return {best, lh * static_cast<float>(lines)};
}

// Quads are added back to front: shadow, outline, then the text itself. Tint multiplies the colour
// of every pass.
void Text::populate(UiBatch& batch, const Affine2& m, const UiRect& local, Color tint) {
  if (text.empty() || fontSize <= 0) return;
  auto& lib = FontLibrary::instance();
  if (!lib.available()) return;
  const Layout& L = layout(local);
  float upp = L.unitsPerPixel;
  auto pass = [&](Vec2 offset, const Color* fixed) {
    for (const LaidGlyph& lg : L.glyphs) {
      const Glyph& g = lib.glyph(lg.ch, L.pixelSize);
      // A glyph without a page adds no quad; build() has already counted its advance.
      if (g.page < 0) continue;
      // A tag replaces the component's colour but not its alpha: 0.5 in the tag and 0.5 in the
      // component give 0.25, so fading the component fades its coloured spans too.
      Color c = fixed ? *fixed : (lg.hasColor ? Color{lg.color.r, lg.color.g, lg.color.b, lg.color.a * color.a} : color);
      c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
      float x0 = lg.x + static_cast<float>(g.bx) * upp + offset.x;
      // lg.y is the line's top and by counts downwards from it. At 0.5 units per pixel, a top of
      // 40, by 10 and bh 20 give a quad from 35 down to 25.
      float y1 = lg.y - static_cast<float>(g.by) * upp + offset.y;
      float x1 = x0 + static_cast<float>(g.bw) * upp;
      float y0 = y1 - static_cast<float>(g.bh) * upp;
      // Each corner is transformed by itself, so rotated text keeps its shape.
      Vec2 q[4] = {m.apply({x0, y0}), m.apply({x0, y1}), m.apply({x1, y1}), m.apply({x1, y0})};
      batch.quad({UiTexture::Kind::GlyphPage, lib.pages()[static_cast<size_t>(g.page)].get()}, q, g.u0, g.v0, g.u1, g.v1,
                 packPremultiplied(c));
    }
  };
  if (shadow) {
    Color sc{shadowColor.r, shadowColor.g, shadowColor.b, shadowColor.a * color.a};
    pass(shadowOffset, &sc);
  }
  if (outlineWidth > 0) {
    Color oc{outlineColor.r, outlineColor.g, outlineColor.b, outlineColor.a * color.a};
    // The diagonal copies are scaled by about 1/√2 to lie as far out as the straight ones: width 2
    // gives 1.414 on each axis. The outline adds eight quads per drawn glyph.
    const float d = outlineWidth, e = outlineWidth * 0.7071f;
    const Vec2 offs[8] = {{d, 0}, {-d, 0}, {0, d}, {0, -d}, {e, e}, {-e, e}, {e, -e}, {-e, -e}};
    for (const Vec2& o : offs) pass(o, &oc);
  }
  pass({0, 0}, nullptr);
}

}  // namespace fh
