/*
 * Covers text from string to placed glyphs: splitting colour tags into spans, decoding and editing
 * UTF-8 by code point, then wrapping, aligning and cutting lines inside a rectangle. The first two
 * groups call plain functions and need no font. The layout tests need an installed font and change
 * fields on a live Text, reading the layout straight after with no world step, so a change must
 * show in the next read.
 */
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "ui_fixture.h"

namespace fh::test {
namespace {

struct SpanCase {
  const char* input;
  std::vector<std::pair<std::string, std::string>> spans;  // text, colour ("" for the default)
};

// Formats a colour as "#RRGGBB" for comparison. Adding 0.5 rounds to the nearest byte, as a
// channel stored just under its value would otherwise come out one too low. Alpha is left out,
// which is why the case with #11223344 expects #112233.
std::string hex(const Color& c) {
  char b[16];
  std::snprintf(b, sizeof b, "#%02X%02X%02X", static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
                static_cast<int>(c.b * 255 + 0.5f));
  return b;
}

TEST(TextRichSpans, ColourTagsSplitTheText) {
  // A closing tag returns to the colour outside it: in the nested case "c" is red again after the
  // green "b". An unclosed tag colours the rest, and empty input gives no span at all, not an
  // empty one.
  const SpanCase cases[] = {
      {"plain", {{"plain", ""}}},
      {"击杀<color=#D22B2B> 37/100 </color>个敌人", {{"击杀", ""}, {" 37/100 ", "#D22B2B"}, {"个敌人", ""}}},
      {"<color=#FF0000>a<color=#00FF00>b</color>c</color>d", {{"a", "#FF0000"}, {"b", "#00FF00"}, {"c", "#FF0000"}, {"d", ""}}},
      {"<color=#11223344>x</color>", {{"x", "#112233"}}},
      {"<color=red>r</color>", {{"r", "#FF0000"}}},
      // Tags that do not parse stay as text; an unmatched close stays too.
      {"<color=#GG0000>x</color>", {{"<color=#GG0000>x</color>", ""}}},
      {"a</color>b", {{"a</color>b", ""}}},
      {"<b>bold</b>", {{"<b>bold</b>", ""}}},
      {"<color=#0000FF>unclosed", {{"unclosed", "#0000FF"}}},
      {"", {}},
  };
  for (const auto& c : cases) {
    auto spans = parseRichText(c.input);
    // Must be an ASSERT: the loop below indexes the expected spans by the parsed count.
    ASSERT_EQ(spans.size(), c.spans.size()) << c.input;
    for (size_t i = 0; i < spans.size(); ++i) {
      EXPECT_EQ(u32ToUtf8(spans[i].text), c.spans[i].first) << c.input;
      EXPECT_EQ(spans[i].hasColor ? hex(spans[i].color) : "", c.spans[i].second) << c.input;
    }
  }
  EXPECT_EQ(stripRichText("击杀<color=#D22B2B> 37/100 </color>个"), "击杀 37/100 个");
  // With false the tags are not parsed and come back as one span of ordinary text.
  auto off = parseRichText("<color=#FF0000>x</color>", false);
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(u32ToUtf8(off[0].text), "<color=#FF0000>x</color>");
}

TEST(TextUtf8, DecodesAndEditsByCodePoint) {
  // Four code points of 1, 3, 3 and 4 bytes, so a byte count would give 11.
  EXPECT_EQ(utf8ToU32("a中€😀").size(), 4u);
  EXPECT_EQ(u32ToUtf8(utf8ToU32("a中€😀")), "a中€😀");
  // The byte 0xFF never occurs in valid UTF-8 and decodes to the replacement character.
  EXPECT_EQ(utf8ToU32("\xff")[0], U'\xFFFD');
  std::string s = "英雄";
  utf8PopBack(s);
  EXPECT_EQ(s, "英");
  EXPECT_EQ(utf8Length("四英雄"), 3u);
}

using TextLayout = UiTest;

TEST_F(TextLayout, WrapsInsideItsRectangleAndAligns) {
  ASSERT_TRUE(FontLibrary::instance().available()) << "no CJK font installed (fonts-wqy-microhei)";
  auto* o = make(R"({"name": "t", "rect": {"size": [200, 300]},
    "components": [{"type": "Text", "fontSize": 40, "align": "left", "valign": "top", "text": "四英雄的冒险开始了，准备战斗！"}]})", canvas);
  auto* t = o->getComponent<Text>();
  int lines = t->lineCount();
  // A full-width character is about as wide as the font size, so five fit in 200 and the 15
  // characters need at least three lines.
  EXPECT_GE(lines, 3);
  for (float w : t->layout().lineWidths) EXPECT_LE(w, 200.5f);
  // No line starts with closing punctuation.
  float lineTop = 1e9f;
  // A drop in y of more than 1 marks a new line; the huge starting value makes the first glyph
  // count as a line start too.
  for (const auto& g : t->layout().glyphs) {
    if (g.y < lineTop - 1) {
      EXPECT_NE(g.ch, U'，');
      EXPECT_NE(g.ch, U'！');
      lineTop = g.y;
    }
  }
  EXPECT_NEAR(t->layout().glyphs.front().x, -100, 1e-3);
  t->wrap = false;
  EXPECT_EQ(t->lineCount(), 1);
  t->align = "right";
  t->text = "ab";
  const auto& L = t->layout();
  // Right aligned: the line's start plus its width meets the right edge, 200 / 2 = 100.
  EXPECT_NEAR(L.glyphs.front().x + L.lineWidths[0], 100, 1e-2);
  // Wrapping is still off here, so these three lines come from the newlines alone.
  t->text = "a\nb\nc";
  EXPECT_EQ(t->lineCount(), 3);
}

TEST_F(TextLayout, LatinWrapsAtSpaces) {
  ASSERT_TRUE(FontLibrary::instance().available()) << "no CJK font installed (fonts-wqy-microhei)";
  auto* o = make(R"({"name": "t", "rect": {"size": [260, 300]},
    "components": [{"type": "Text", "fontSize": 32, "text": "Four heroes walk a chain of maps"}]})", canvas);
  auto* t = o->getComponent<Text>();
  ASSERT_GE(t->lineCount(), 2);
  std::u32string first;
  float y0 = t->layout().glyphs.front().y;
  // Collects the first line by exact comparison, which relies on glyphs of one line sharing the
  // same y.
  for (const auto& g : t->layout().glyphs)
    if (g.y == y0) first += g.ch;
  EXPECT_NE(first.back(), U' ');
  // Where the line breaks depends on the font's widths, so three breaks are accepted, each after a
  // whole word.
  EXPECT_TRUE(first == U"Four heroes walk" || first == U"Four heroes" || first == U"Four heroes walk a") << u32ToUtf8(first);
}

// A line too wide for its rectangle keeps every character in the text but is drawn cut, with
// "..." where the cut is; a line that fits is drawn whole.
TEST_F(TextLayout, OverflowCutsTheEndOrTheStartOfALineTooWide) {
  ASSERT_TRUE(FontLibrary::instance().available()) << "no CJK font installed (fonts-wqy-microhei)";
  auto* o = make(R"({"name": "t", "rect": {"size": [200, 60]},
    "components": [{"type": "Text", "fontSize": 32, "wrap": false, "align": "left", "text": ""}]})", canvas);
  auto* t = o->getComponent<Text>();
  auto shown = [t] {
    std::u32string s;
    for (const auto& g : t->layout().glyphs) s += g.ch;
    return s;
  };
  struct Case {
    const char* overflow;
    std::string text;
    std::u32string starts, ends;  // what the drawn line starts and ends with
    bool cut;
  };
  const std::string longName = "Ada the Brave of the Misty Caverns 勇者";
  for (const Case& c : std::vector<Case>{{"visible", longName, U"Ada", U"勇者", false},
                                         {"ellipsis", longName, U"Ada", U"...", true},
                                         {"ellipsisStart", longName, U"...", U"勇者", true},
                                         {"ellipsis", "Ada", U"Ada", U"Ada", false}}) {
    t->overflow = c.overflow;
    t->text = c.text;
    const std::u32string line = shown();
    EXPECT_EQ(line.substr(0, c.starts.size()), c.starts) << c.overflow << " " << c.text;
    EXPECT_EQ(line.substr(line.size() - c.ends.size()), c.ends) << c.overflow << " " << c.text;
    if (c.cut) {
      EXPECT_LE(t->layout().lineWidths[0], 200.01f) << c.overflow;
      // The dots add three characters, so a line shorter than the text plus 3 has lost at least
      // one. The long name has 37, which allows 39 at most.
      EXPECT_LT(line.size(), utf8ToU32(c.text).size() + 3) << c.overflow;
    } else {
      EXPECT_EQ(line, utf8ToU32(c.text)) << c.overflow;
    }
    EXPECT_EQ(t->getText(), c.text) << "the text itself is kept";
  }
}

}  // namespace
}  // namespace fh::test
