// Which receiver a press reaches: the topmost raycast target, the high canvas first, later children
// first; blockers swallow; hidden (scale 0, inactive) things take nothing.
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "ui_fixture.h"

namespace fh::test {
namespace {

class UiHitTest : public UiTest {
protected:
  Button* button(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size = {200, 100}) {
    auto* o = make(R"({"name": ")" + name + R"(", "rect": {"size": [)" + std::to_string(size.x) + "," + std::to_string(size.y) +
                       R"(], "position": [)" + std::to_string(pos.x) + "," + std::to_string(pos.y) +
                       R"(]}, "components": [{"type": "Image"}, {"type": "Button"}]})",
                   parent);
    return o->getComponent<Button>();
  }
};

TEST_F(UiHitTest, ThePressGoesToTheTopmostReceiver) {
  Button* under = button(canvas, "under", {0, 0});
  Button* later = button(canvas, "later", {50, 0});
  Button* onHigh = button(high, "high", {-150, 0});
  tap({20, 0});  // under and later overlap: the later child is on top
  EXPECT_EQ(under->clickCount(), 0);
  EXPECT_EQ(later->clickCount(), 1);
  tap({-60, 0});  // under and the high canvas's button overlap: the high canvas wins
  EXPECT_EQ(under->clickCount(), 0);
  EXPECT_EQ(onHigh->clickCount(), 1);
  tap({-60, -49});  // near the lower edge of both: still the high canvas
  EXPECT_EQ(onHigh->clickCount(), 2);
  tap({-10, -51});  // below everything
  EXPECT_EQ(under->clickCount() + later->clickCount() + onHigh->clickCount(), 3);
}

TEST_F(UiHitTest, APressOnAChildReachesTheButtonItBelongsTo) {
  Button* b = button(canvas, "btn", {0, 0});
  make(R"({"name": "label", "rect": {"size": [80, 40]}, "components": [{"type": "Text", "text": "开始"}]})", &b->gameObject());
  tap({0, 0});
  EXPECT_EQ(b->clickCount(), 1);
}

TEST_F(UiHitTest, AFullScreenBlockerSwallowsPressesAndHidingItLetsThemThrough) {
  Button* b = button(canvas, "btn", {0, 0});
  auto* blocker = make(R"({"name": "blocker", "rect": {"anchor": "stretch", "size": [0, 0]},
                           "components": [{"type": "Image", "color": "#00000080"}]})", high);
  tap({0, 0});
  EXPECT_EQ(b->clickCount(), 0);
  blocker->setActive(false);
  tap({0, 0});
  EXPECT_EQ(b->clickCount(), 1);
  // A graphic that is not a raycast target lets presses through.
  blocker->setActive(true);
  blocker->getComponent<Image>()->raycastTarget = false;
  tap({0, 0});
  EXPECT_EQ(b->clickCount(), 2);
}

TEST_F(UiHitTest, ANonInteractableButtonTakesThePressButDoesNothing) {
  Button* below = button(canvas, "below", {0, 0});
  Button* top = button(canvas, "top", {0, 0});
  top->interactable = false;
  tap({0, 0});
  EXPECT_EQ(top->clickCount(), 0);
  EXPECT_EQ(below->clickCount(), 0);
  top->interactable = true;
  tap({0, 0});
  EXPECT_EQ(top->clickCount(), 1);
}

TEST_F(UiHitTest, ScaleZeroHidesAnElementAndItsChildren) {
  Button* below = button(canvas, "below", {0, 0});
  Button* top = button(canvas, "top", {0, 0});
  Button* child = button(&top->gameObject(), "child", {0, 0}, {50, 50});
  top->transform().setLocalScale(0);
  tap({0, 0});
  EXPECT_EQ(below->clickCount(), 1);
  EXPECT_EQ(top->clickCount(), 0);
  EXPECT_EQ(child->clickCount(), 0);
  top->transform().setLocalScale(Vec3{0, 1, 1});  // hidden along x only
  tap({0, 0});
  EXPECT_EQ(below->clickCount(), 2);
}

TEST_F(UiHitTest, AReleaseAwayFromTheButtonIsNoClick) {
  Button* b = button(canvas, "btn", {0, 0});
  press({0, 0});
  EXPECT_TRUE(b->pressed());
  moveTo({0, 300});
  release();
  EXPECT_EQ(b->clickCount(), 0);
  EXPECT_FALSE(b->pressed());
}

// Frames without a press or a release do not lay out every node: a press after many of them must
// still find things where they are now, and anchored children must have followed their parent.
TEST_F(UiHitTest, PressesFindWhatMovedInFramesWithoutPresses) {
  Button* b = button(canvas, "btn", {0, 0});
  auto* panel = make(R"({"name": "panel", "rect": {"size": [400, 200], "position": [0, -300]}})", canvas);
  auto* corner = make(R"({"name": "corner", "rect": {"anchor": "topRight", "size": [40, 40], "position": [-20, -20]}})", panel);
  world->step(2);
  const float cornerX = corner->transform().localPosition().x;

  b->transform().setLocalPosition({300, 400, 0});
  panel->getComponent<RectTransform>()->sizeDelta = {600, 200};
  world->step(5);
  EXPECT_FLOAT_EQ(corner->transform().localPosition().x, cornerX + 100) << "the anchored corner followed the panel's edge";
  EXPECT_EQ(UiSystem::get().raycast({370, -300}), nullptr) << "the corner is no raycast target";
  EXPECT_EQ(UiSystem::get().raycast({300, 400}), &b->gameObject());
  EXPECT_EQ(UiSystem::get().raycast({0, 0}), nullptr);
  tap({300, 400});
  EXPECT_EQ(b->clickCount(), 1);
}

TEST_F(UiHitTest, BoundsAreInclusive) {
  Button* b = button(canvas, "btn", {0, 0}, {200, 100});
  tap({100, 50});  // the corner
  EXPECT_EQ(b->clickCount(), 1);
  EXPECT_EQ(UiSystem::get().raycast({100.01f, 0}), nullptr);
}

}  // namespace
}  // namespace fh::test
