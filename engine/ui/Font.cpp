/*
 * Converts text between UTF-8 and code points, finds a font with Chinese glyphs through
 * fontconfig, and renders glyphs with SDL_ttf into shared coverage pages. A glyph request looks in
 * the cache first, then opens the font at that size, renders, trims the bitmap and packs it into
 * the last page. Outlines are built from the coverage of the fill glyph already stored there, and
 * go through the same packing. Opening a font runs available() first, which locates the face once
 * and creates the first page.
 */
#include "engine/ui/Font.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"

namespace fh {

// ---------------------------------------------------------------------------------------------
// UTF-8

std::u32string utf8ToU32(const std::string& s) {
  // The lead byte gives the length and the top bits, and each following byte adds six more: E4 B8
  // AD gives 4, then 0x138, then U+4E2D. Malformed input becomes U+FFFD instead of failing the
  // conversion.
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    int len;
    if (c < 0x80) cp = c, len = 1;
    else if ((c & 0xE0) == 0xC0) cp = c & 0x1F, len = 2;
    else if ((c & 0xF0) == 0xE0) cp = c & 0x0F, len = 3;
    else if ((c & 0xF8) == 0xF0) cp = c & 0x07, len = 4;
    else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // A sequence cut off by the end of the text gives one U+FFFD and ends the conversion, before
    // any read past the last byte.
    if (i + len > n) {
      out.push_back(0xFFFD);
      break;
    }
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Only the lead byte is skipped, so the byte that broke the sequence is decoded afresh: C3 41
    // gives U+FFFD and then "A".
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

std::string u32ToUtf8(const std::u32string& s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t cp : s) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

void utf8PopBack(std::string& s) {
  if (s.empty()) return;
  // Walks back over continuation bytes (10xxxxxx) to the lead byte, so a whole character goes:
  // "a中" is four bytes, i stops at 1 and "a" remains.
  size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  s.erase(i);
}

size_t utf8Length(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// ---------------------------------------------------------------------------------------------
// Locating the font

namespace {

bool patternHasChinese(FcPattern* p) {
  FcCharSet* cs = nullptr;
  if (FcPatternGetCharSet(p, FC_CHARSET, 0, &cs) != FcResultMatch || !cs) return false;
  // 中 and 文 and 英, a minimal check that this is a CJK face and not a Latin fallback.
  return FcCharSetHasChar(cs, 0x4E2D) && FcCharSetHasChar(cs, 0x6587) && FcCharSetHasChar(cs, 0x82F1);
}

// FcFontMatch returns the nearest font even when the requested family is not installed, so a match
// counts only if it has a file and passes the check for Chinese glyphs.
std::optional<FontLibrary::Match> matchPattern(const char* spec) {
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(spec));
  if (!pat) return std::nullopt;
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* m = FcFontMatch(nullptr, pat, &res);
  FcPatternDestroy(pat);
  if (!m) return std::nullopt;
  std::optional<FontLibrary::Match> out;
  FcChar8* file = nullptr;
  if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch && file && patternHasChinese(m)) {
    FontLibrary::Match r;
    r.file = reinterpret_cast<const char*>(file);
    int idx = 0;
    if (FcPatternGetInteger(m, FC_INDEX, 0, &idx) == FcResultMatch) r.index = idx;
    FcChar8* fam = nullptr;
    if (FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch && fam) r.family = reinterpret_cast<const char*>(fam);
    out = r;
  }
  // The pattern owns the file and family strings, so it is destroyed only after they have been
  // read.
  FcPatternDestroy(m);
  return out;
}

}  // namespace

std::optional<FontLibrary::Match> FontLibrary::locate() {
  if (!FcInit()) return std::nullopt;
  // The preferred face first, then any sans with Chinese glyphs.
  if (auto m = matchPattern("WenQuanYi Micro Hei:lang=zh-cn")) return m;
  if (auto m = matchPattern("sans-serif:lang=zh-cn")) return m;
  return std::nullopt;
}

FontLibrary& FontLibrary::instance() {
  static FontLibrary lib;
  return lib;
}

FontLibrary::~FontLibrary() {
  // Fonts are released with the process: SDL_ttf may already be shut down by then.
}

bool FontLibrary::available() {
  if (tried_) return ok_;
  // Set before the work starts, so a failure is remembered: later calls return false without
  // searching or logging again.
  tried_ = true;
  auto m = locate();
  if (!m) {
    log().error(
        "no font with Chinese glyphs found through fontconfig: install the Debian package fonts-wqy-microhei "
        "(WenQuanYi Micro Hei); texts will not be drawn");
    return false;
  }
  if (!TTF_WasInit() && TTF_Init() != 0) {
    log().error("SDL_ttf cannot start: {}", TTF_GetError());
    return false;
  }
  file_ = m->file;
  index_ = m->index;
  family_ = m->family;
  TTF_Font* probe = TTF_OpenFontIndex(file_.c_str(), 32, index_);
  if (!probe) {
    log().error("the font file {} (from fontconfig) cannot be opened: {}; reinstall fonts-wqy-microhei", file_,
                TTF_GetError());
    return false;
  }
  fonts_[32] = probe;
  ok_ = true;
  log().info("UI font: {} ({}, face {})", family_, file_, index_);
  // place() takes the last page without checking that there is one, so the first must exist before
  // any glyph is stored.
  newPage();
  return true;
}

TTF_Font* FontLibrary::font(int px) {
  if (!available()) return nullptr;
  // Sizes outside 1 to 512 share the font of the nearest limit.
  px = std::clamp(px, 1, 512);
  auto it = fonts_.find(px);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFontIndex(file_.c_str(), px, index_);
  if (!f) {
    log().error("the font {} cannot be opened at size {}: {}", file_, px, TTF_GetError());
    return nullptr;
  }
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  fonts_[px] = f;
  return f;
}

bool FontLibrary::hasGlyph(char32_t ch) {
  TTF_Font* f = font(32);
  return f && TTF_GlyphIsProvided32(f, static_cast<Uint32>(ch)) != 0;
}

int FontLibrary::lineHeight(int px) {
  TTF_Font* f = font(px);
  return f ? TTF_FontLineSkip(f) : px;
}

int FontLibrary::ascent(int px) {
  TTF_Font* f = font(px);
  return f ? TTF_FontAscent(f) : px;
}

void FontLibrary::newPage() {
  auto p = std::make_unique<GlyphPage>();
  p->coverage.assign(static_cast<size_t>(GlyphPage::kSize) * GlyphPage::kSize, 0);
  // All rows start out dirty, so the cleared page counts as changed from the beginning.
  p->dirtyMin = 0;
  p->dirtyMax = GlyphPage::kSize;
  pages_.push_back(std::move(p));
}

// Packs bitmaps left to right on shelves, each as tall as its tallest bitmap, with one texel kept
// free after each. From an empty shelf at row 0, bitmaps of 10x14 and 12x20 land at x 0 and 11,
// and the next shelf starts at row 21. Only the last page is tried, then a new one; space left in
// earlier pages is not used again.
bool FontLibrary::place(int w, int h, int& page, int& x, int& y) {
  const int pad = 1;
  if (w + pad > GlyphPage::kSize || h + pad > GlyphPage::kSize) return false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    GlyphPage& p = *pages_.back();
    if (p.shelfX + w + pad > GlyphPage::kSize) {
      p.shelfY += p.shelfH + pad;
      p.shelfX = 0;
      p.shelfH = 0;
    }
    if (p.shelfY + h + pad <= GlyphPage::kSize) {
      x = p.shelfX;
      y = p.shelfY;
      p.shelfX += w + pad;
      p.shelfH = std::max(p.shelfH, h);
      page = static_cast<int>(pages_.size()) - 1;
      return true;
    }
    newPage();
  }
  return false;
}

// Each result is cached, including the blank glyph returned when rendering fails, so a failed
// character is not tried again at that size. The size fills the upper 32 bits of the key and the
// character the lower.
const Glyph& FontLibrary::glyph(char32_t ch, int px) {
  uint64_t key = (static_cast<uint64_t>(px) << 32) | static_cast<uint64_t>(ch);
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  TTF_Font* f = font(px);
  if (!f) return glyphs_[key] = g;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
  if (TTF_GlyphMetrics32(f, static_cast<Uint32>(ch), &minx, &maxx, &miny, &maxy, &adv) == 0) g.advance = static_cast<float>(adv);
  // Spaces and line breaks keep their advance but take no room in a page; a tab advances four
  // times its own width.
  if (ch == U' ' || ch == U'\t' || ch == U'\n' || ch == 0x3000) {
    if (ch == U'\t') g.advance *= 4;
    return glyphs_[key] = g;
  }
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = TTF_RenderGlyph32_Blended(f, static_cast<Uint32>(ch), white);
  if (!s) return glyphs_[key] = g;
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(s);
  if (!conv) return glyphs_[key] = g;
  // Trim to the inked area to keep the pages dense.
  const auto* pix = static_cast<const uint8_t*>(conv->pixels);
  // The box starts inside out, so a bitmap without ink leaves x1 below x0 and is not stored. Ink
  // in columns 2 to 9 gives a width of 8 and bx 2, the offset that makes up for the trimmed
  // margin.
  int x0 = conv->w, y0 = conv->h, x1 = -1, y1 = -1;
  for (int y = 0; y < conv->h; ++y)
    for (int x = 0; x < conv->w; ++x)
      if (pix[y * conv->pitch + x * 4 + 3]) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  if (x1 >= x0 && y1 >= y0) {
    int w = x1 - x0 + 1, h = y1 - y0 + 1;
    std::vector<uint8_t> coverage(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) coverage[static_cast<size_t>(y * w + x)] = pix[(y0 + y) * conv->pitch + (x0 + x) * 4 + 3];
    if (store(coverage, w, h, g)) {
      g.bx = x0;
      g.by = y0;
    }
  }
  SDL_FreeSurface(conv);
  return glyphs_[key] = g;
}

// Copies the bitmap into a page and fills in the page, size and texture coordinates of g. The
// offsets bx and by are left to the caller, and g is untouched when there is no place for the
// bitmap.
bool FontLibrary::store(const std::vector<uint8_t>& coverage, int w, int h, Glyph& g) {
  int page = 0, ax = 0, ay = 0;
  if (!place(w, h, page, ax, ay)) return false;
  GlyphPage& p = *pages_[static_cast<size_t>(page)];
  for (int y = 0; y < h; ++y)
    std::memcpy(&p.coverage[static_cast<size_t>(ay + y) * GlyphPage::kSize + static_cast<size_t>(ax)],
                &coverage[static_cast<size_t>(y * w)], static_cast<size_t>(w));
  // Equal bounds mean that no row is dirty, so the range then starts at this bitmap. With both at
  // 0, 12 rows placed at row 40 give 40 to 52 rather than 0 to 52.
  p.dirtyMin = std::min(p.dirtyMin == p.dirtyMax ? ay : p.dirtyMin, ay);
  p.dirtyMax = std::max(p.dirtyMax, ay + h);
  ++p.version;
  g.page = page;
  g.bw = w;
  g.bh = h;
  const float k = 1.0f / GlyphPage::kSize;
  g.u0 = static_cast<float>(ax) * k;
  g.v0 = static_cast<float>(ay) * k;
  g.u1 = static_cast<float>(ax + w) * k;
  g.v1 = static_cast<float>(ay + h) * k;
  return true;
}

const Glyph& FontLibrary::outlineGlyph(char32_t ch, int px, float widthPx, float alpha) {
  px = std::clamp(px, 1, 512);
  // Width and opacity are rounded to steps before they enter the key, so nearly equal requests
  // share one bitmap: 1.5 pixels becomes 6 quarters, and an alpha of 0.5 becomes 16 of 32. The
  // drawing below uses the rounded values, so the result does not depend on which request came
  // first.
  const int w4 = std::clamp(static_cast<int>(widthPx * 4 + 0.5f), 1, 255);  // quarter pixels
  const int a32 = std::clamp(static_cast<int>(alpha * 32 + 0.5f), 0, 32);
  // The fields must not overlap: 21 bits hold any Unicode character, the next 10 hold sizes up to
  // 512, and the 8 from bit 31 hold widths up to 255.
  uint64_t key = static_cast<uint64_t>(ch) | (static_cast<uint64_t>(px) << 21) | (static_cast<uint64_t>(w4) << 31) |
                 (static_cast<uint64_t>(a32) << 40);
  if (auto it = outlines_.find(key); it != outlines_.end()) return it->second;
  const Glyph& fill = glyph(ch, px);
  Glyph g = fill;
  // The copy keeps the advance of the fill but must not point at its bitmap; the page stays -1 if
  // there is nothing to outline or no room for it.
  g.page = -1;
  if (fill.page < 0) return outlines_[key] = g;

  // The fill's coverage, read back from its page.
  const GlyphPage& src = *pages_[static_cast<size_t>(fill.page)];
  // Undoes the division made in store(); adding 0.5 rounds to the nearest texel, so a small float
  // error cannot shift the origin by one.
  const int sx0 = static_cast<int>(fill.u0 * GlyphPage::kSize + 0.5f), sy0 = static_cast<int>(fill.v0 * GlyphPage::kSize + 0.5f);
  auto cov = [&](int x, int y) -> float {
    // Outside the bitmap counts as empty, since the page holds other glyphs just one texel away.
    if (x < 0 || y < 0 || x >= fill.bw || y >= fill.bh) return 0;
    return src.coverage[static_cast<size_t>(sy0 + y) * GlyphPage::kSize + static_cast<size_t>(sx0 + x)] / 255.0f;
  };
  auto sample = [&](float x, float y) {  // bilinear, as a texture drawn at a fractional offset
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
    return (cov(ix, iy) * (1 - fx) + cov(ix + 1, iy) * fx) * (1 - fy) + (cov(ix, iy + 1) * (1 - fx) + cov(ix + 1, iy + 1) * fx) * fy;
  };
  // The diagonal offsets are shortened by 0.7071, so all eight copies lie at the same distance d.
  const float d = static_cast<float>(w4) / 4.0f, e = d * 0.7071f, a = static_cast<float>(a32) / 32.0f;
  const float offs[8][2] = {{d, 0}, {-d, 0}, {0, d}, {0, -d}, {e, e}, {-e, e}, {e, -e}, {-e, -e}};
  // The margin covers the offset plus one texel for the bilinear spread: a width of 1.5 gives 3,
  // so an 8x10 fill becomes 14x16, and bx and by move back by 3 to keep it centred on the fill.
  const int m = static_cast<int>(std::ceil(d)) + 1;
  const int w = fill.bw + 2 * m, h = fill.bh + 2 * m;
  std::vector<uint8_t> coverage(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Eight copies blended over each other: what shows is one minus what all of them let through.
      float through = 1;
      // Where just two fully covered copies overlap at alpha 0.5, 0.25 is let through and 191 is
      // stored.
      for (const auto& o : offs) through *= 1 - a * sample(static_cast<float>(x - m) - o[0], static_cast<float>(y - m) - o[1]);
      coverage[static_cast<size_t>(y * w + x)] = static_cast<uint8_t>(std::clamp(1 - through, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
  if (store(coverage, w, h, g)) {
    g.bx = fill.bx - m;
    g.by = fill.by - m;
  }
  return outlines_[key] = g;
}

}  // namespace fh
