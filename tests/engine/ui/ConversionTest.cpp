/*
 * Checks the conversions between window pixels (origin top left, y down), screen pixels (origin
 * bottom left, y up) and canvas units (origin in the centre, y up), along with the queries built
 * on them. The expected numbers assume the fixture's 720 x 1560 window, where one unit is one
 * pixel, until a test sets another size. Pointer tests move the input and then step the world
 * before they ask for the position.
 */
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiQuery.h"
#include "ui_fixture.h"

namespace fh::test {
namespace {

TEST(UiConversions, PointInRectIncludesItsEdges) {
  struct Case {
    Vec2 p;
    bool inside;
  };
  // The rectangle is given by centre and full size, so 100 x 50 reaches from -50 to 50 and from
  // -25 to 25. Points exactly on those limits count as inside, and 0.01 beyond them is outside.
  const Case cases[] = {{{0, 0}, true},    {{50, 25}, true},   {{-50, -25}, true}, {{50, 0}, true},
                        {{50.01f, 0}, false}, {{0, -25.01f}, false}, {{-50, 25}, true}};
  for (const auto& c : cases) EXPECT_EQ(UiSpace::pointInRect(c.p, {0, 0}, {100, 50}), c.inside) << c.p.x << "," << c.p.y;
  EXPECT_TRUE(UiSpace::pointInRect({10, 10}, {10, 10}, {0, 0})) << "a zero-size rectangle still holds its centre";
}

using UiConversionsOnScreen = UiTest;

TEST_F(UiConversionsOnScreen, WindowScreenAndCanvasAgree) {
  EXPECT_EQ(UiSpace::windowToCanvas({360, 780}), (Vec2{0, 0}));
  EXPECT_EQ(UiSpace::windowToCanvas({0, 0}), (Vec2{-360, 780}));
  EXPECT_EQ(UiSpace::screenToCanvas({0, 0}), (Vec2{-360, -780}));
  Screen::setSize(540, 1170);  // scaled by height: 0.75 pixels a unit
  // 1170 / 1560 = 0.75, and the width of 540 / 0.75 = 720 units leaves the canvas as it was.
  EXPECT_FLOAT_EQ(UiSpace::scale(), 0.75f);
  EXPECT_EQ(UiSpace::canvasSize(), (Vec2{720, 1560}));
  EXPECT_EQ(UiSpace::windowToCanvas({540, 1170}), (Vec2{360, -780}));
  Vec2 back = UiSpace::canvasToWindow(UiSpace::windowToCanvas({123, 456}));
  EXPECT_NEAR(back.x, 123, 1e-3);
  EXPECT_NEAR(back.y, 456, 1e-3);
  Screen::setSize(1080, 1560);  // a wider window: a wider canvas, same height
  EXPECT_EQ(UiSpace::canvasSize(), (Vec2{1080, 1560}));
}

TEST_F(UiConversionsOnScreen, AWorldPointOnTheCamerasAxisLandsAtTheCanvasCentre) {
  auto cam = world->create("cam");
  cam->transform().setPosition({0, 18, -15});
  cam->transform().setEulerAngles({45, 0, 0});
  auto* c = cam->addComponent<Camera>();
  // The distance is of no importance: whatever lies straight ahead of the camera projects to the
  // centre, even though the camera is tilted.
  Vec3 ahead = cam->transform().position() + cam->transform().forward() * 21.2f;
  Vec2 p = UiSpace::worldToCanvas(*c, ahead);
  EXPECT_NEAR(p.x, 0, 1e-2);
  EXPECT_NEAR(p.y, 0, 1e-2);
  // A point to the right of the axis lands right of the centre, one above lands above.
  Vec2 right = UiSpace::worldToCanvas(*c, ahead + cam->transform().right() * 2);
  Vec2 up = UiSpace::worldToCanvas(*c, ahead + cam->transform().up() * 2);
  EXPECT_GT(right.x, 10);
  EXPECT_NEAR(right.y, 0, 1e-2);
  EXPECT_GT(up.y, 10);
}

TEST_F(UiConversionsOnScreen, ThePointerInCanvasCoordinatesAndInContent) {
  auto* joy = make(R"({"name": "joy", "rect": {"size": [200, 100], "position": [-100, -400]}})", canvas);
  // joy is centred on (-100, -400) and measures 200 x 100, so its right edge is at x = 0 and its
  // bottom at y = -450. Half a unit further right, as tried below, is already outside.
  Vec2 w = UiSpace::canvasToWindow({0, -450});  // the lower-right corner of joy
  input().move(w.x, w.y);
  world->step();
  EXPECT_EQ(UiSpace::pointerToCanvas(canvas), (Vec2{0, -450}));
  EXPECT_TRUE(UiSpace::pointerIsInContent(canvas, *joy));
  w = UiSpace::canvasToWindow({0.5f, -450});
  input().move(w.x, w.y);
  world->step();
  EXPECT_FALSE(UiSpace::pointerIsInContent(canvas, *joy));
  Vec3 ui = UiSpace::windowToUiWorld(UiSpace::canvasToWindow({12, -34}));
  EXPECT_NEAR(ui.x, 12, 1e-3);
  EXPECT_NEAR(ui.y, -34, 1e-3);
  EXPECT_EQ(ui.z, 0);
}

TEST_F(UiConversionsOnScreen, QueriesOfTheScriptRunner) {
  auto* b = make(R"({"name": "btn", "rect": {"anchor": "topLeft", "pivot": [0, 1], "size": [100, 60], "position": [10, -20]},
    "components": [{"type": "Text", "text": "第<color=#FF0000>1</color>关"}]})", canvas);
  auto centre = ui::screenCentreOf(*b);
  ASSERT_TRUE(centre);
  // The top-left corner lies 10 right of and 20 below the window's corner. Half the size brings
  // the centre to 10 + 50 = 60 and 20 + 30 = 50, measured downwards from the top.
  EXPECT_NEAR(centre->x, 60, 1e-3);
  EXPECT_NEAR(centre->y, 50, 1e-3);
  EXPECT_EQ(ui::textOf(*b), "第1关");
  EXPECT_EQ(ui::canvasToScreen({0, 0}), (Vec2{360, 780}));
  auto plain = world->create("plain");
  // An object with neither a rectangle nor a text gives an empty result, so callers must test it
  // before use.
  EXPECT_FALSE(ui::screenCentreOf(*plain));
  EXPECT_FALSE(ui::textOf(*plain));
}

}  // namespace
}  // namespace fh::test
