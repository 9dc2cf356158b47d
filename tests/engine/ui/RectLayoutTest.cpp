/*
 * Checks how anchors, pivot, position and size turn into a rectangle on the canvas, and back into
 * an anchored position. Objects are made from JSON templates, and the tests compare canvasBounds()
 * and anchoredPosition() with numbers worked out by hand. Where a test activates an object,
 * resizes the window or moves a Transform, it steps the world before reading the result.
 */
#include "engine/ui/RectTransform.h"
#include "ui_fixture.h"

namespace fh::test {
namespace {

using RectLayout = UiTest;

struct AnchorCase {
  const char* rect;       // the child's "rect" inside a 400 x 200 parent at the canvas centre
  UiRect expected;        // canvas bounds
};

TEST_F(RectLayout, AnchorsPivotsAndPositionsPlaceTheRectangle) {
  // The parent spans x -200 to 200 and y -100 to 100, with y upwards and x, y of the expected
  // bounds at the lower left. Fourth case: anchor [1, 0] is the corner (200, -100), the position
  // moves the pivot to (190, -80), and pivot [1, 0] puts the left edge at 190 - 100 = 90. Margins
  // run left, top, right, bottom: 10 and 30 leave 400 - 40 = 360 of the width, 20 and 40 leave 140
  // of the height. On a stretched axis the size is added to the anchored span, so -20 gives 380.
  const AnchorCase cases[] = {
      {R"({"size": [100, 50]})", {-50, -25, 100, 50}},
      {R"({"size": [100, 50], "pivot": [0, 0]})", {0, 0, 100, 50}},
      {R"({"size": [100, 50], "anchor": "topLeft", "pivot": [0, 1]})", {-200, 50, 100, 50}},
      {R"({"size": [100, 50], "anchor": [1, 0], "pivot": [1, 0], "position": [-10, 20]})", {90, -80, 100, 50}},
      {R"({"anchor": "stretch", "size": [0, 0]})", {-200, -100, 400, 200}},
      {R"({"anchor": "stretch", "margin": [10, 20, 30, 40]})", {-190, -60, 360, 140}},
      {R"({"anchor": "topStretch", "pivot": [0.5, 1], "size": [-20, 60]})", {-190, 40, 380, 60}},
      {R"({"anchor": [[0.25, 0], [0.75, 1]], "size": [0, -100]})", {-100, -50, 200, 100}},
  };
  auto* parent = make(R"({"name": "p", "rect": {"size": [400, 200]}})", canvas);
  for (const auto& c : cases) {
    auto* child = make(std::string(R"({"name": "c", "rect": )") + c.rect + "}", parent);
    ASSERT_NE(child, nullptr) << c.rect;
    UiRect b = child->getComponent<RectTransform>()->canvasBounds();
    EXPECT_NEAR(b.x, c.expected.x, 1e-3) << c.rect;
    EXPECT_NEAR(b.y, c.expected.y, 1e-3) << c.rect;
    EXPECT_NEAR(b.w, c.expected.w, 1e-3) << c.rect;
    EXPECT_NEAR(b.h, c.expected.h, 1e-3) << c.rect;
    GameObject::destroy(child);
    world->step();
  }
  // The message is only evaluated when the check fails, and then the log has at least one line.
  EXPECT_FALSE(world->log().contains("[error]")) << world->log().lines().front();
}

TEST_F(RectLayout, AnObjectNeverActiveReadsTheAnchoredPositionItsTemplateGave) {
  // A hidden row template: its children were never laid out, yet their anchored positions are
  // what the template says, so a copy of them lands where the template put them.
  auto* row = make(R"({"name": "row", "active": false, "rect": {"size": [400, 100]}, "children": [
      {"name": "left", "rect": {"anchor": [0, 0.5], "pivot": [0, 0.5], "position": [24, 3], "size": [80, 40]}}]})",
                   canvas);
  ASSERT_NE(row, nullptr);
  auto* left = row->findChild("left")->getComponent<RectTransform>();
  EXPECT_NEAR(left->anchoredPosition().x, 24, 1e-3);
  EXPECT_NEAR(left->anchoredPosition().y, 3, 1e-3);
  row->setActive(true);
  world->step();
  EXPECT_NEAR(left->anchoredPosition().x, 24, 1e-3) << "and the same once laid out";
  // The row is centred and 400 wide, so its left edge is at -200; anchor and pivot x of 0 measure
  // the 24 from there.
  EXPECT_NEAR(left->canvasBounds().x, -200 + 24, 1e-3);
}

TEST_F(RectLayout, TransformScaleAndParentsCompose) {
  auto* parent = make(R"({"name": "p", "rect": {"size": [400, 200], "position": [100, 0]}, "transform": {"scale": 2}})", canvas);
  auto* child = make(R"({"name": "c", "rect": {"size": [10, 10], "position": [20, 0]}})", parent);
  UiRect b = child->getComponent<RectTransform>()->canvasBounds();
  // The child's left edge is 20 - 5 = 15 in the parent, doubled by the scale and moved by 100:
  // 130.
  EXPECT_NEAR(b.x, 100 + 2 * 15, 1e-3);
  EXPECT_NEAR(b.w, 20, 1e-3);
  // Mirrored by a negative scale: same place, flipped.
  child->transform().setLocalScale(Vec3{-1, 1, 1});
  // The pivot is the centre, so the flip leaves the edges where they were, and the width must stay
  // positive.
  UiRect m = child->getComponent<RectTransform>()->canvasBounds();
  EXPECT_NEAR(m.x, b.x, 1e-3);
  EXPECT_NEAR(m.w, b.w, 1e-3);
}

TEST_F(RectLayout, AnchoredToAnEdgeItFollowsTheCanvasWhenTheWindowChanges) {
  auto* corner = make(R"({"name": "c", "rect": {"size": [100, 100], "anchor": "topRight", "pivot": [1, 1], "position": [-10, -10]}})", canvas);
  auto* rt = corner->getComponent<RectTransform>();
  // Half of the 720 unit canvas less the offset of 10; at 1440 units it becomes 720 - 10 = 710.
  EXPECT_NEAR(rt->canvasBounds().xMax(), 350, 1e-3);
  Screen::setSize(1440, 1560);  // a wider window: the canvas is 1440 units wide
  world->step();
  EXPECT_NEAR(rt->canvasBounds().xMax(), 710, 1e-3);
  EXPECT_NEAR(rt->anchoredPosition().x, -10, 1e-3);
  // Moving the Transform moves the anchored position with it.
  Vec3 lp = corner->transform().localPosition();
  corner->transform().setLocalPosition({lp.x - 50, lp.y, 0});
  world->step();
  EXPECT_NEAR(rt->anchoredPosition().x, -60, 1e-3);
}

TEST_F(RectLayout, SetSizeOnAStretchedRectKeepsItsAnchors) {
  auto* parent = make(R"({"name": "p", "rect": {"size": [400, 200]}})", canvas);
  auto* bar = make(R"({"name": "top", "rect": {"anchor": "topStretch", "pivot": [0.5, 1], "size": [0, 80]}})", parent);
  auto* rt = bar->getComponent<RectTransform>();
  // Both vertical anchors are at the top, so the height is the rect's own, 80 + 39 = 119, while
  // the width still comes from the parent.
  rt->setHeight(rt->height() + 39);
  EXPECT_NEAR(rt->height(), 119, 1e-4);
  EXPECT_NEAR(rt->width(), 400, 1e-4);
  EXPECT_EQ(rt->anchorMin, (Vec2{0, 1}));
}

TEST_F(RectLayout, BadRectValuesAreReportedWithTheirPlace) {
  // Three mistakes in one rect: one must not keep the others from being reported.
  make(R"({"name": "x", "rect": {"size": "big", "anchor": "middle", "wobble": 1}})", canvas);
  EXPECT_TRUE(world->log().contains("rect.size"));
  EXPECT_TRUE(world->log().contains("unknown anchor name 'middle'"));
  EXPECT_TRUE(world->log().contains("unknown key \"wobble\""));
}

}  // namespace
}  // namespace fh::test
