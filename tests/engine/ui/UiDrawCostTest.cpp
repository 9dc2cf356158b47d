// What the UI batch costs to draw: an outlined glyph is two quads (its outline baked into one
// bitmap), plain colours are drawn without a texture, and quads that show their texels one to
// one sit on whole pixels (sampled nearest). The outline's look is checked in a real GL window.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "support/gl_window.h"
#include "support/program.h"
#include "ui_fixture.h"

using namespace fh;

namespace {

class UiDrawCost : public test::UiTest {
protected:
  UiBatch batch;
  void build() { UiSystem::get().buildBatch(batch); }
};

// Coverage of a glyph bitmap at (x, y) of its own pixels (0 outside).
int coverageAt(const Glyph& g, int x, int y) {
  if (g.page < 0 || x < 0 || y < 0 || x >= g.bw || y >= g.bh) return 0;
  const GlyphPage& p = *FontLibrary::instance().pages()[static_cast<size_t>(g.page)];
  int px = static_cast<int>(g.u0 * GlyphPage::kSize + 0.5f) + x, py = static_cast<int>(g.v0 * GlyphPage::kSize + 0.5f) + y;
  return p.coverage[static_cast<size_t>(py) * GlyphPage::kSize + static_cast<size_t>(px)];
}

}  // namespace

TEST_F(UiDrawCost, AnOutlinedTextIsTwoQuadsAGlyph) {
  ASSERT_TRUE(FontLibrary::instance().available()) << "no CJK font installed (fonts-wqy-microhei)";
  make(R"({"name": "dmg", "rect": {"size": [300, 80]},
           "components": [{"type": "Text", "text": "-1234", "fontSize": 40, "outlineWidth": 3}]})",
       canvas);
  build();
  EXPECT_EQ(batch.quadCount(), 10u) << "five glyphs, each an outline and a fill";
  make(R"({"name": "shadowed", "rect": {"size": [300, 80], "position": [0, 200]},
           "components": [{"type": "Text", "text": "12", "fontSize": 40, "outlineWidth": 2, "shadow": true}]})",
       canvas);
  build();
  EXPECT_EQ(batch.quadCount(), 10u + 6u) << "a shadow adds one quad a glyph";
}

TEST_F(UiDrawCost, TheBakedOutlineSpreadsTheGlyphByItsWidthWithItsAlpha) {
  auto& lib = FontLibrary::instance();
  ASSERT_TRUE(lib.available()) << "no CJK font installed (fonts-wqy-microhei)";
  const Glyph& fill = lib.glyph(U'I', 40);
  ASSERT_GE(fill.page, 0);
  const Glyph& solid = lib.outlineGlyph(U'I', 40, 3, 1.0f);
  const Glyph& soft = lib.outlineGlyph(U'I', 40, 3, 0.5f);
  ASSERT_GE(solid.page, 0);
  EXPECT_EQ(solid.advance, fill.advance);
  EXPECT_LT(solid.bx, fill.bx - 2) << "the outline reaches past the glyph";
  EXPECT_EQ(&lib.outlineGlyph(U'I', 40, 3.05f, 1.0f), &solid) << "cached per quarter pixel";

  // The middle of the bar: fully covered by the outline too; three pixels left of the glyph's ink:
  // still outline; seven pixels left: nothing.
  int midY = fill.bh / 2;
  int inkLeft = 0;
  while (inkLeft < fill.bw && coverageAt(fill, inkLeft, midY) < 128) ++inkLeft;
  auto outlineAt = [&](const Glyph& o, int dxFromInk) {
    return coverageAt(o, inkLeft + dxFromInk + (fill.bx - o.bx), midY + (fill.by - o.by));
  };
  EXPECT_GE(outlineAt(solid, 1), 250);
  EXPECT_GT(outlineAt(solid, -3), 60);
  EXPECT_EQ(outlineAt(solid, -7), 0);
  // Eight copies at half alpha over each other: most of the light is stopped, not half of it.
  EXPECT_GT(outlineAt(soft, 1), 200);
  EXPECT_LT(outlineAt(soft, 1), 255);
  EXPECT_LT(outlineAt(soft, -3), outlineAt(solid, -3));
}

TEST_F(UiDrawCost, PlainColoursAreDrawnWithoutATextureApartFromTexts) {
  ASSERT_TRUE(FontLibrary::instance().available()) << "no CJK font installed (fonts-wqy-microhei)";
  make(R"({"name": "bar", "rect": {"size": [200, 30]}, "components": [{"type": "Image", "color": "#FF0000"}],
           "children": [{"name": "num", "rect": {"size": [200, 30]}, "components": [{"type": "Text", "text": "42", "fontSize": 24}]}]})",
       canvas);
  make(R"({"name": "bar2", "rect": {"size": [200, 30], "position": [0, 100]}, "components": [{"type": "Image", "color": "#00FF00"}]})",
       canvas);
  build();
  ASSERT_EQ(batch.commands().size(), 3u);
  EXPECT_EQ(batch.commands()[0].texture.kind, UiTexture::Kind::Plain);
  EXPECT_EQ(batch.commands()[1].texture.kind, UiTexture::Kind::GlyphPage);
  EXPECT_EQ(batch.commands()[2].texture.kind, UiTexture::Kind::Plain);
}

TEST_F(UiDrawCost, QuadsShowingTheirTexelsOneToOneSitOnWholePixels) {
  // At 720 x 1560 a canvas unit is a pixel: a sprite at its native size is one to one, wherever
  // it sits; stretched, turned or shrunk it is not.
  make(R"({"name": "knob", "rect": {"size": [124, 124], "position": [10.3, -20.6]},
           "components": [{"type": "Image", "sprite": "Atlas/game:joystick_knob"}]})",
       canvas);
  make(R"({"name": "stretched", "rect": {"size": [130, 124], "position": [200, 0]},
           "components": [{"type": "Image", "sprite": "Atlas/game:joystick_knob"}]})",
       canvas);
  make(R"({"name": "turned", "rect": {"size": [124, 124], "position": [-200, 0]}, "transform": {"rotation": [0, 0, 30]},
           "components": [{"type": "Image", "sprite": "Atlas/game:joystick_knob"}]})",
       canvas);
  build();
  ASSERT_EQ(batch.commands().size(), 2u) << "the two that are not one to one share a command";
  EXPECT_TRUE(batch.commands()[0].pixelExact);
  EXPECT_EQ(batch.commands()[0].indexCount, 6u);
  EXPECT_FALSE(batch.commands()[1].pixelExact);
  EXPECT_EQ(batch.commands()[1].indexCount, 12u);
  const UiVertex& ul = batch.vertices()[1];  // upper-left corner of the first quad
  EXPECT_EQ(ul.x, std::round(ul.x));
  EXPECT_EQ(ul.y, std::round(ul.y));
  EXPECT_NEAR(ul.x, 360 + 10.3f - 62, 0.5f);
  EXPECT_NEAR(batch.vertices()[2].x - ul.x, 124, 1e-3f) << "moved, not resized";
}

// In a real window: red digits with a thick blue outline on white.
TEST(UiDrawCostRendered, TheOutlineRingsTheGlyphsInItsColour) {
  Screen::setSize(720, 1560);
  test::TestWorld world;
  test::TempDir dir;
  std::string why;
  ASSERT_TRUE(test::openGlWindow(world.engine(), 720, 1560, why)) << "no OpenGL context can be made here: " << why;
  ASSERT_TRUE(FontLibrary::instance().available()) << "no CJK font installed (fonts-wqy-microhei)";
  GameObject* canvas = nullptr;
  Canvas::createStandard(&canvas);
  world.instantiateJson(R"({"name": "bg", "rect": {"anchor": "stretch", "size": [0, 0]},
                            "components": [{"type": "Image", "color": "#FFFFFF"}],
                            "children": [{"name": "t", "rect": {"size": [600, 200]},
                              "components": [{"type": "Text", "text": "88", "fontSize": 160, "color": "#FF0000",
                                              "outlineWidth": 6, "outlineColor": "#0000FF"}]}]})",
                        canvas);
  world.step(2);
  std::string file = (dir.path() / "outline.png").string();
  ASSERT_TRUE(Renderer::current().requestScreenshot(file));
  test::Picture pic(file);
  ASSERT_TRUE(pic.ok());
  // Walk the middle row of the text from the left: white, then blue, then red, in that order.
  int y = 780, x = 100;
  auto is = [&](int px, char c) {
    test::Rgb p = pic.at(px, y);
    if (c == 'w') return p.r > 230 && p.g > 230 && p.b > 230;
    if (c == 'b') return p.b > 200 && p.r < 60 && p.g < 60;
    return p.r > 200 && p.g < 60 && p.b < 60;
  };
  while (x < 620 && is(x, 'w')) ++x;
  for (int k = 0; k < 2 && !is(x, 'b'); ++k) ++x;  // an anti-aliased edge
  int blueFrom = x;
  while (x < 620 && is(x, 'b')) ++x;
  EXPECT_GE(x - blueFrom, 3) << "an outline about six pixels wide at x " << blueFrom;
  EXPECT_LE(x - blueFrom, 9);
  while (x < 620 && !is(x, 'r')) ++x;
  EXPECT_LT(x - blueFrom, 14) << "the red fill right inside the outline";
  Screen::setSize(540, 1170);
}
