#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollList.h"
#include "engine/ui/UiSystem.h"
#include "ui_fixture.h"

namespace fh::test {
namespace {

class ScrollListTest : public UiTest {
protected:
  ScrollList* list = nullptr;
  GameObject* content = nullptr;
  std::vector<Button*> rows;
  // A 400-unit viewport at the centre with 10 rows of 100 and 10 between them.
  void SetUp() override {
    UiTest::SetUp();
    auto* o = make(R"({"name": "list", "rect": {"size": [300, 400]},
      "components": [{"type": "Image"}, {"type": "ScrollList", "spacing": 10, "paddingTop": 0, "paddingBottom": 0, "inertia": false}],
      "children": [{"name": "content", "rect": {"anchor": "topStretch", "pivot": [0.5, 1], "size": [0, 0]}}]})", canvas);
    list = o->getComponent<ScrollList>();
    content = o->findChild("content");
    for (int i = 0; i < 10; ++i) {
      auto* r = make(R"({"name": "row", "rect": {"size": [280, 100]}, "components": [{"type": "Image"}, {"type": "Button"}]})", content);
      rows.push_back(r->getComponent<Button>());
    }
    world->step();
  }
};

TEST_F(ScrollListTest, RowsAreLaidOutTopToBottom) {
  EXPECT_FLOAT_EQ(list->contentHeight(), 10 * 100 + 9 * 10);
  EXPECT_FLOAT_EQ(list->maxScroll(), 1090 - 400);
  UiRect first = rows[0]->gameObject().getComponent<RectTransform>()->canvasBounds();
  UiRect second = rows[1]->gameObject().getComponent<RectTransform>()->canvasBounds();
  EXPECT_NEAR(first.yMax(), 200, 1e-3);
  EXPECT_NEAR(second.yMax(), 90, 1e-3);
  // An inactive row takes no place.
  rows[0]->gameObject().setActive(false);
  world->step();
  EXPECT_NEAR(rows[1]->gameObject().getComponent<RectTransform>()->canvasBounds().yMax(), 200, 1e-3);
}

TEST_F(ScrollListTest, DraggingScrollsAndIsClampedAtTheEnds) {
  press({0, 0});
  for (int y = 20; y <= 200; y += 20) moveTo({0, static_cast<float>(y)});
  EXPECT_NEAR(list->scroll(), 200, 1e-3);
  release();
  EXPECT_NEAR(list->scroll(), 200, 1e-3);
  EXPECT_EQ(rows[0]->clickCount() + rows[1]->clickCount() + rows[2]->clickCount(), 0) << "a drag is no click";
  press({0, 0});
  moveTo({0, -300});
  moveTo({0, -900});
  release();
  EXPECT_FLOAT_EQ(list->scroll(), 0);
  list->setScroll(5000);
  EXPECT_FLOAT_EQ(list->scroll(), list->maxScroll());
}

TEST_F(ScrollListTest, RowsOutsideTheViewportAreClippedForPressesAndDrawing) {
  // Row 4 (index 3) sits from y -130 to -230: below the viewport, which ends at -200, for its lower part.
  tap({0, -215});
  EXPECT_EQ(rows[3]->clickCount(), 0);
  tap({0, -150});
  EXPECT_EQ(rows[3]->clickCount(), 1);
  list->setScroll(330);  // row 4 is now at the top
  world->step();
  tap({0, 150});
  EXPECT_EQ(rows[3]->clickCount(), 2);
  // Drawing: the rows far below the viewport put no quads in the batch.
  UiBatch batch;
  UiSystem::get().buildBatch(batch);
  EXPECT_LT(batch.quadCount(), 1u + 1u + 6u) << "list background plus only the rows in view";
  for (const auto& cmd : batch.commands()) {
    if (!cmd.clipped) continue;
    EXPECT_NEAR(cmd.clip.h, 400, 1e-3);
    EXPECT_NEAR(cmd.clip.y, 780 - 200, 1e-3);
  }
}

}  // namespace
}  // namespace fh::test
