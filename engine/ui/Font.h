#pragma once
// The UI font: a CJK sans (WenQuanYi Micro Hei from the Debian package fonts-wqy-microhei) found
// through fontconfig, rendered with SDL2_ttf. Glyphs, and the outlines of outlined texts, are
// cached per pixel size in pages of coverage, one byte a texel (drawn as white, premultiplied).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace fh {

struct GlyphPage {
  static constexpr int kSize = 1024;
  std::vector<uint8_t> coverage;  // kSize * kSize
  int dirtyMin = 0, dirtyMax = 0;  // rows changed since the last upload (max exclusive)
  unsigned version = 0;
  int shelfX = 0, shelfY = 0, shelfH = 0;
};

struct Glyph {
  float advance = 0;           // pixels
  int bx = 0, by = 0;          // bitmap's upper-left from the pen position on the line's top, pixels
  int bw = 0, bh = 0;
  int page = -1;               // -1: nothing to draw (space)
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

class FontLibrary {
public:
  static FontLibrary& instance();

  // Finds and opens the font on first use; false (with one log error naming the package) when no
  // font with Chinese glyphs is installed.
  bool available();
  const std::string& fontFile() const { return file_; }
  const std::string& familyName() const { return family_; }

  // The font at a pixel size (1..512); none when unavailable.
  TTF_Font* font(int pixelSize);
  bool hasGlyph(char32_t ch);
  int lineHeight(int pixelSize);  // distance between baselines
  int ascent(int pixelSize);

  // The cached glyph (rendered into a page on first use).
  const Glyph& glyph(char32_t ch, int pixelSize);
  // The glyph's outline, drawn under it in one quad: its coverage spread `widthPx` pixels in eight
  // directions, as eight copies of it with that alpha blended over each other would show
  // (cached per size, width in quarter pixels and alpha in 1/32).
  const Glyph& outlineGlyph(char32_t ch, int pixelSize, float widthPx, float alpha);
  const std::vector<std::unique_ptr<GlyphPage>>& pages() const { return pages_; }

  // Locates the font through fontconfig: the file and face index of a font that has Chinese
  // glyphs, preferring WenQuanYi Micro Hei; none when there is none.
  struct Match {
    std::string file;
    int index = 0;
    std::string family;
  };
  static std::optional<Match> locate();

  ~FontLibrary();

private:
  FontLibrary() = default;
  bool tried_ = false, ok_ = false;
  std::string file_, family_;
  int index_ = 0;
  std::map<int, TTF_Font*> fonts_;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  std::unordered_map<uint64_t, Glyph> outlines_;
  std::vector<std::unique_ptr<GlyphPage>> pages_;
  bool place(int w, int h, int& page, int& x, int& y);
  // Puts a coverage bitmap into a page: fills the glyph's page, size and texture coordinates.
  bool store(const std::vector<uint8_t>& coverage, int w, int h, Glyph& g);
  void newPage();
};

// UTF-8 to code points; invalid bytes become U+FFFD.
std::u32string utf8ToU32(const std::string& s);
std::string u32ToUtf8(const std::u32string& s);
// Removes the last code point of a UTF-8 text.
void utf8PopBack(std::string& s);
size_t utf8Length(const std::string& s);

}  // namespace fh
