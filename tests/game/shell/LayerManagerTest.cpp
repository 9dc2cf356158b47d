// Screens copied from their templates onto the canvas the caller names, the tab-page list closed
// together, and the popup animations on "bg".
#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "game/shell/LayerBase.h"
#include "tests/game/shell/ShellTestSupport.h"

using Layer = LayerManager::Layer;

namespace {

class LayerManagerTest : public shell_test::ShellTest {
protected:
  // Frames of 0.02 s, so step(5) is 0.1 s and step(20) is 0.4 s. The animation tests count their
  // times in such frames and would need new counts with another length.
  LayerManagerTest() : ShellTest(0.02f) {}
  void SetUp() override {
    ShellTest::SetUp();
    root = buildStart();
    // A fatal failure in SetUp makes gtest skip the test body, so the tests may use root without
    // checking it again.
    ASSERT_NE(root, nullptr);
  }
  // The newest child, or null for an empty parent. The last child is drawn on top, so this is how
  // the tests check the stacking order.
  fh::GameObject* lastChild(fh::GameObject* parent) {
    return parent->children().empty() ? nullptr : parent->children().back().get();
  }
  float scaleX(fh::GameObject* o) { return o->transform().localScale().x; }
  Global* root = nullptr;
};

TEST_F(LayerManagerTest, ScreensGoLastOnTheCanvasTheCallerNames) {
  fh::GameObject* high = root->canvas_high.get();
  fh::GameObject* normal = root->canvas.get();
  ASSERT_TRUE(high && normal);
  EXPECT_NE(world->find("Canvas_High/MainLayer"), nullptr) << "the start-up shows the menu on the high canvas";

  // The second argument picks the canvas, true for the high one and false for the normal one. The
  // third asks for the screen to be entered in lastLayer, the list that the bulk closes work
  // through.
  fh::GameObject* hero = LayerManager::showLayer(Layer::HeroLayer, false, true);
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero->name(), "HeroLayer");
  EXPECT_EQ(hero->parent(), normal);
  EXPECT_EQ(lastChild(normal), hero);
  ASSERT_EQ(LayerManager::lastLayer.size(), 1u);
  EXPECT_EQ(LayerManager::lastLayer[0].get(), hero->getComponent<LayerBase>());

  fh::GameObject* popup = LayerManager::showLayer(Layer::SetLayer, true, false);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->parent(), high);
  EXPECT_EQ(lastChild(high), popup) << "drawn above the menu";
  EXPECT_EQ(LayerManager::lastLayer.size(), 1u) << "popups are not listed";

  fh::GameObject* again = LayerManager::showLayer(Layer::SetLayer, true, false);
  EXPECT_NE(again, popup) << "showing a shown screen makes a second copy";
  EXPECT_EQ(lastChild(high), again);
}

TEST_F(LayerManagerTest, AMissingTemplateLogsItsPathAndGivesNone) {
  const size_t before = root->canvas_high->children().size();
  EXPECT_EQ(LayerManager::showLayer(Layer::ChangeNameLayer, true, true), nullptr);
  EXPECT_TRUE(logged("Prefabs/Layers/ChangeNameLayer"));
  // A failed call must leave no trace: no half-made child on the canvas and no empty entry in the
  // list, even though the call asked for the screen to be listed.
  EXPECT_EQ(root->canvas_high->children().size(), before);
  EXPECT_TRUE(LayerManager::lastLayer.empty());

  // A template without a layer component is shown but cannot be listed.
  fh::GameObject* reward = LayerManager::showLayer(Layer::RewardLayer, true, true);
  EXPECT_NE(reward, nullptr);
  EXPECT_TRUE(LayerManager::lastLayer.empty());
  EXPECT_TRUE(logged("Prefabs/Layers/RewardLayer"));
}

TEST_F(LayerManagerTest, ClosingAllDestroysEveryPageAndEmptiesTheList) {
  LayerManager::closeAllLayer();  // empty: nothing happens
  LayerManager::closeLastLayer();
  auto hero = LayerManager::showLayer(Layer::HeroLayer, false, true)->ref();
  auto shop = LayerManager::showLayer(Layer::ShopLayer, false, true)->ref();
  auto menu = world->find("Canvas_High/MainLayer")->ref();
  ASSERT_EQ(LayerManager::lastLayer.size(), 2u);
  LayerManager::closeAllLayer();
  EXPECT_TRUE(LayerManager::lastLayer.empty());
  // The list is emptied at once, but the page objects go only with the next frame. The handles are
  // therefore tested after a step.
  world->step();
  EXPECT_FALSE(hero);
  EXPECT_FALSE(shop);
  EXPECT_TRUE(menu) << "only listed pages close";
}

TEST_F(LayerManagerTest, ClosingTheLastClosesOnlyTheNewestPage) {
  auto a = LayerManager::showLayer(Layer::HeroLayer, false, true)->ref();
  auto b = LayerManager::showLayer(Layer::ShopLayer, false, true)->ref();
  LayerManager::closeLastLayer();
  world->step();
  EXPECT_TRUE(a);
  EXPECT_FALSE(b);
  ASSERT_EQ(LayerManager::lastLayer.size(), 1u);
  // The remaining entry must be the older page: the close takes from the end of the list, where
  // the newest page was added.
  EXPECT_EQ(LayerManager::lastLayer[0].get(), a->getComponent<LayerBase>());
}

TEST_F(LayerManagerTest, APageThatClosedItselfStaysListedUntilTheNextBulkClose) {
  fh::GameObject* hero = LayerManager::showLayer(Layer::HeroLayer, false, true);
  auto shop = LayerManager::showLayer(Layer::ShopLayer, false, true)->ref();
  hero->getComponent<LayerBase>()->close();
  world->step();
  ASSERT_EQ(LayerManager::lastLayer.size(), 2u);
  // A page's own close does not touch the list, so its entry stays behind as an empty Ref and the
  // size is still 2. Code that walks the list must test an entry before using it, as the bulk
  // close below has to.
  EXPECT_FALSE(LayerManager::lastLayer[0]);
  LayerManager::closeAllLayer();
  world->step();
  EXPECT_FALSE(shop);
  EXPECT_TRUE(LayerManager::lastLayer.empty());
}

TEST_F(LayerManagerTest, GrowInPassesOnePointOneAndSettlesAtOneAfterPointFourSeconds) {
  fh::GameObject* bg = LayerManager::showLayer(Layer::SetLayer, true, false)->findChild("bg");
  ASSERT_NE(bg, nullptr);
  LayerManager::layerShowAni(bg);
  // The zero scale is set inside the call, before a frame has run. Otherwise the popup would flash
  // at full size for one frame.
  EXPECT_EQ(bg->transform().localScale(), (fh::Vec3{0, 0, 0}));
  world->step(5);  // 0.1 s
  EXPECT_GT(scaleX(bg), 0.0f);
  EXPECT_LT(scaleX(bg), 1.1f);
  world->step(10);  // 0.3 s
  EXPECT_NEAR(scaleX(bg), 1.1f, 1e-3f);
  world->step(5);  // 0.4 s
  EXPECT_NEAR(scaleX(bg), 1.0f, 1e-4f);
  EXPECT_EQ(bg->transform().localScale().y, bg->transform().localScale().x);
  // Ten further frames check that the animation has ended and does not drift away from 1 or start
  // over.
  world->step(10);
  EXPECT_NEAR(scaleX(bg), 1.0f, 1e-4f);
}

TEST_F(LayerManagerTest, ShrinkOutPassesOnePointTwoThenCallsBackAtScaleZero) {
  fh::GameObject* popup = LayerManager::showLayer(Layer::SetLayer, true, false);
  fh::GameObject* bg = popup->findChild("bg");
  auto popupRef = popup->ref();
  int calls = 0;
  // The callback destroys the popup that contains the animated object, as a closing screen would.
  // The animation must cope with its target going away in its own last step, and it must not call
  // back again.
  LayerManager::layerCloseAni(bg, [&] {
    ++calls;
    EXPECT_NEAR(scaleX(bg), 0.0f, 1e-5f);
    fh::GameObject::destroy(popupRef);
  });
  world->step(5);  // 0.1 s
  EXPECT_NEAR(scaleX(bg), 1.2f, 1e-3f);
  // Frame 19 of 20, at 0.38 s: still shrinking and not yet called back. The next single frame
  // reaches 0.4 s, where the scale is 0 and the call is due.
  world->step(14);  // 0.38 s
  EXPECT_EQ(calls, 0);
  EXPECT_GT(scaleX(bg), 0.0f);
  world->step(1);  // 0.4 s
  EXPECT_EQ(calls, 1);
  world->step(3);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(popupRef);
}

TEST(LayerManagerNoRoot, WithoutTheApplicationRootNothingIsShown) {
  // A plain TEST, because the fixture would build the very root that must be absent here. The
  // reset clears what earlier tests may have left in the shell's static state.
  shell_test::resetShellState();
  fh::test::TestWorld world;
  EXPECT_EQ(LayerManager::showLayer(LayerManager::Layer::HeroLayer, false, true), nullptr);
  EXPECT_TRUE(world.log().contains("Prefabs/Layers/HeroLayer"));
  EXPECT_TRUE(LayerManager::lastLayer.empty());
}

}  // namespace
