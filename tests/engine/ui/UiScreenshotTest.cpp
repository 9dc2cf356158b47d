// Runs the program on the UI showcase under SDL's offscreen video driver and checks that the
// Chinese texts render as glyphs: the text regions hold ink that the bare panel does not, in the
// text's colour, and two different texts do not look alike (a missing glyph draws the same box).

#include <string>

#include "engine/render/Screen.h"
#include "engine/ui/UiSpace.h"
#include "support/harness.h"
#include "support/program.h"

namespace {

// A canvas box (centre and size in units) in the 540 x 1170 window's pixels.
struct Box {
  int x0, y0, x1, y1;
};
Box box(float cx, float cy, float w, float h) {
  const float s = 1170.0f / 1560.0f;
  return {static_cast<int>(270 + (cx - w / 2) * s), static_cast<int>(585 - (cy + h / 2) * s),
          static_cast<int>(270 + (cx + w / 2) * s), static_cast<int>(585 - (cy - h / 2) * s)};
}

}  // namespace

TEST(UiScreenshot, ChineseTextsOfTheShowcaseRenderAsGlyphs) {
  fh::test::TempDir dir;
  std::string png = (dir.path() / "ui.png").string();
  auto r = fh::test::runRendered("--showcase ui --frames 12 --screenshot 10:" + png + " --data-dir " + dir.path().string());
  ASSERT_FALSE(r.noGl) << "no OpenGL context can be made here:\n" << r.output;
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
  fh::test::Picture pic(png);
  ASSERT_TRUE(pic.ok()) << r.output;
  ASSERT_EQ(pic.width(), 540);
  ASSERT_EQ(pic.height(), 1170);

  // "点击次数: 0" in brown on the cream panel, right of the button (panel at y 240, text at +10).
  Box count = box(150, 250, 240, 50);
  // The panel's empty band between the rich text and the buttons.
  Box bare = box(0, 320, 560, 30);
  float ink = pic.inkShare(count.x0, count.y0, count.x1, count.y1, 400);
  EXPECT_GT(ink, 0.06f) << "no glyphs where the count text is";
  EXPECT_LT(ink, 0.6f) << "a solid block, not glyphs";
  EXPECT_LT(pic.inkShare(bare.x0, bare.y0, bare.x1, bare.y1, 400), 0.01f) << "the bare panel has no ink";

  // Two different Chinese strings do not draw the same picture: compare "点击" of the count with
  // the first two characters of the rich text ("中文"), pixel by pixel at the same size.
  Box a = box(96, 250, 64, 40);
  Box b = box(-262, 462, 64, 40);
  int differ = 0, n = 0;
  for (int y = 0; y < a.y1 - a.y0 && y < b.y1 - b.y0; ++y)
    for (int x = 0; x < a.x1 - a.x0 && x < b.x1 - b.x0; ++x, ++n) {
      auto p = pic.at(a.x0 + x, a.y0 + y), q = pic.at(b.x0 + x, b.y0 + y);
      if (std::abs((p.r + p.g + p.b) - (q.r + q.g + q.b)) > 150) ++differ;
    }
  EXPECT_GT(differ, n / 20) << "two different texts look alike: boxes instead of glyphs?";

  // The magenta placeholder shows nowhere: every sprite of the showcase exists.
  EXPECT_EQ(pic.magentaCount(), 0);
}
