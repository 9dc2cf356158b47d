#pragma once
// UI text: UTF-8 (Chinese and Latin), size in canvas units, colour, alignment, wrapping inside the
// rectangle, <color=#RRGGBB[AA]>...</color> spans (nested; a tag that does not parse stays as text),
// an optional outline and shadow for text over busy backgrounds.
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"

namespace fh {

// A run of text in one colour.
struct TextSpan {
  std::u32string text;
  bool hasColor = false;  // false: the component's colour
  Color color;
  bool operator==(const TextSpan&) const = default;
};
// Splits rich text into spans; with richText off the whole text is one span.
std::vector<TextSpan> parseRichText(const std::string& utf8, bool richText = true);
// The text without its markup.
std::string stripRichText(const std::string& utf8);

class Text : public Graphic {
  FH_COMPONENT(Text, Graphic)
public:
  std::string text;
  float fontSize = 32;               // canvas units
  std::string align = "center";      // "left", "center", "right"
  std::string valign = "middle";     // "top", "middle", "bottom"
  bool wrap = true;                  // break lines at the rectangle's width
  bool richText = true;
  float lineSpacing = 1;             // multiple of the font's line height
  float outlineWidth = 0;            // canvas units; 0: none
  Color outlineColor{0, 0, 0, 0.85f};
  bool shadow = false;
  Color shadowColor{0, 0, 0, 0.5f};
  Vec2 shadowOffset{2, -2};
  // A line wider than the rectangle: "visible" draws past its edges; "ellipsis" cuts its end and
  // "ellipsisStart" its beginning, putting "..." in place of what was cut (the text itself keeps
  // every character).
  std::string overflow = "visible";

  void setText(const std::string& t) { text = t; }
  const std::string& getText() const { return text; }
  // The text as shown, without markup.
  std::string shownText() const { return stripRichText(text); }

  // Lays the text out (cached until something that affects it changes).
  struct LaidGlyph {
    char32_t ch;
    float x, y;       // pen position on the line's top, object units (y up)
    Color color;
    bool hasColor;
  };
  struct Layout {
    std::vector<LaidGlyph> glyphs;
    std::vector<float> lineWidths;  // units
    float lineHeight = 0;           // units
    float height = 0;               // units
    Vec2 end{};                     // where the next character would go (caret), object units
    int pixelSize = 0;
    float unitsPerPixel = 1;
  };
  const Layout& layout();
  const Layout& layout(const UiRect& local);
  int lineCount() { return static_cast<int>(layout().lineWidths.size()); }
  // Width and height the text needs without wrapping.
  Vec2 preferredSize();

  using Graphic::populate;
  void populate(UiBatch& batch, const Affine2& toCanvas, const UiRect& local, Color tint) override;
  static void reflect(Reflect<Text>& r);

private:
  Layout layout_;
  struct Key {
    std::string text, align, valign, overflow;
    float fontSize = 0, lineSpacing = 0;
    bool wrap = false, rich = false;
    UiRect rect{};
    int pixelSize = 0;
    bool operator==(const Key&) const = default;
  } key_;
  bool laid_ = false;
  void build(const Key& k);
};

}  // namespace fh
