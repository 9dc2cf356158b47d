// The application root: the start scene's parts, the start-up steps, the graphics level, the
// loading cover and the advertisement hand-off.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "engine/input/input.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSpace.h"
#include "engine/ui/Text.h"
#include "game/shell/Consts.h"
#include "game/shell/DebugLayer.h"
#include "game/platform/Platform_Android.h"
#include "game/platform/ScreenshoUtil.h"
#include "game/shell/QualityManager.h"
#include "tests/game/shell/ShellTestSupport.h"

namespace {

class GlobalTest : public shell_test::ShellTest {};

TEST_F(GlobalTest, TheStartSceneHoldsTheRootCanvasesCamerasAndMenuWorld) {
  Global* root = buildStart();
  ASSERT_NE(root, nullptr);
  for (const char* top : {"Global", "Canvas", "Canvas_High", "mainWorld"})
    EXPECT_NE(world->find(top), nullptr) << top << " at the top level";
  EXPECT_EQ(root->canvas.get(), world->find("Canvas"));
  EXPECT_EQ(root->canvas_high.get(), world->find("Canvas_High"));
  EXPECT_EQ(root->mainWorld.get(), world->find("mainWorld"));
  EXPECT_EQ(root->heroPoint.get(), world->find("mainWorld/heroPoint"));
  EXPECT_NE(world->find("mainWorld/MainMapPoint"), nullptr);
  ASSERT_TRUE(root->camera_main_world);
  EXPECT_EQ(&root->camera_main_world->gameObject(), world->find("mainWorld/Main Camera"));
  EXPECT_FALSE(root->camera_world) << "each battle world brings its own";
  EXPECT_NE(world->find("Global")->getComponent<ScreenshoUtil>(), nullptr) << "key P works on every screen";

  auto* normal = root->canvas->getComponent<fh::Canvas>();
  auto* high = root->canvas_high->getComponent<fh::Canvas>();
  ASSERT_TRUE(normal && high);
  EXPECT_GT(high->sortOrder, normal->sortOrder) << "the high canvas draws over the normal one";
  EXPECT_NE(world->find("Canvas_High/MainLayer"), nullptr) << "the main menu is shown on the high canvas";
}

TEST_F(GlobalTest, StartUpTurnsMultiTouchOffLoadsTheProfileAndAppliesItsGraphicsLevel) {
  // Multi-touch goes on here and the quality index goes to 0 below, the opposite of what the test
  // expects. Each later check can therefore pass only if the start-up itself made the change.
  fh::Input::setMultiTouchEnabled(true);
  UserData::getInstance()->setGraphicLevel(3);  // stored, as a previous run left it
  // Dropping the instance forgets the level held in memory. The 3 read back after buildStart must
  // then come from the store, which proves that the start-up loads the profile.
  UserData::resetInstance();
  fh::RenderSettings::current().setQualityLevel(0);

  ASSERT_NE(buildStart(), nullptr);
  EXPECT_FALSE(fh::Input::multiTouchEnabled());
  EXPECT_EQ(UserData::getInstance()->getGraphicLevel(), 3) << "the profile was read from the store";
  // Level 3 maps to quality index 2. The index was forced to 0 above, so a start-up that applied
  // the level before reading the profile would not arrive at 2 by way of the stored value.
  EXPECT_EQ(fh::RenderSettings::current().qualityLevel(), 2) << "and its level applied after";
  ASSERT_NE(dynamic_cast<Platform_Android*>(PlatformUtil::s_instance.get()), nullptr);
  EXPECT_TRUE(logged("Platform_Android.init"));
  EXPECT_TRUE(TimerUtil::getInstance()->checkCanBack("Platform_Android"));
}

TEST_F(GlobalTest, WithoutAMainMenuTemplateThePathIsLoggedOnceAndTheProgramGoesOn) {
  // The shipped resources with the menu's template left out (links to everything else).
  fh::test::TempDir copy;
  namespace fs = std::filesystem;
  const fs::path shipped = FH_RESOURCES_DIR;
  // Links each top-level entry as it is, except Prefabs. A link to that whole folder would bring
  // the menu's template back with it, so Prefabs is rebuilt one level down, and its Layers folder
  // is rebuilt file by file with MainLayer.json left out.
  for (const auto& top : fs::directory_iterator(shipped)) {
    if (top.path().filename() != "Prefabs") {
      fs::create_directory_symlink(top.path(), copy.path() / top.path().filename());
      continue;
    }
    for (const auto& folder : fs::directory_iterator(top.path())) {
      const fs::path to = copy.path() / "Prefabs" / folder.path().filename();
      // Creates Prefabs itself on the first pass and does nothing on later ones. The link for the
      // folder needs its parent directory to exist already.
      fs::create_directories(to.parent_path());
      if (folder.path().filename() != "Layers") {
        fs::create_directory_symlink(folder.path(), to);
        continue;
      }
      fs::create_directories(to);
      for (const auto& layer : fs::directory_iterator(folder.path()))
        if (layer.path().filename() != "MainLayer.json") fs::create_symlink(layer.path(), to / layer.path().filename());
    }
  }
  fh::resources().setRoots({copy.path(), FH_GENERATED_DIR});
  ASSERT_NE(buildStart(), nullptr);
  // An exact count rather than a plain search of the log: a start-up that tried the missing
  // template again on later frames would log the path more than once and fail here.
  EXPECT_EQ(world->log().count("Prefabs/Layers/MainLayer"), 1u);
  EXPECT_EQ(world->find("Canvas_High/MainLayer"), nullptr);
  EXPECT_NE(world->find("Canvas_High/SplashLayer"), nullptr) << "the start-up goes on with the splash";
  // The splash counts for about two seconds and then holds the full bar for half a second, so 2.6
  // s is just past its end at 2.5 s.
  world->runFor(2.6f);
  EXPECT_EQ(world->find("Canvas_High/SplashLayer"), nullptr) << "and ends it with no menu to enter";
  EXPECT_TRUE(Global::s_instance);
  // The list set above left out FH_TEST_RESOURCES_DIR. This puts back a list that has the fixtures
  // first, for whatever loads resources next.
  fh::resources().setRoots({FH_TEST_RESOURCES_DIR, FH_RESOURCES_DIR, FH_GENERATED_DIR});
}

TEST_F(GlobalTest, GraphicsLevelsMapToQualityIndicesAndAreAlwaysStored) {
  struct Case {
    int level;
    int index;  // expected quality index; the start index when the level changes nothing
  };
  // Levels 3, 2 and 1 give indices 2, 1 and 0, that is level - 1. The levels 0, 4 and -1 lie
  // outside that range and leave the index at the 1 set at the top of the loop, yet they are
  // stored like the others.
  for (const Case& c : {Case{3, 2}, Case{2, 1}, Case{1, 0}, Case{0, 1}, Case{4, 1}, Case{-1, 1}}) {
    fh::RenderSettings::current().setQualityLevel(1);
    QualityManager::setLevel(c.level);
    EXPECT_EQ(fh::RenderSettings::current().qualityLevel(), c.index) << "level " << c.level;
    // Without a fresh instance the getter could answer from memory. Resetting and then calling
    // init makes the level come back from the store.
    UserData::resetInstance();
    UserData::getInstance()->init();
    EXPECT_EQ(UserData::getInstance()->getGraphicLevel(), c.level) << "stored";
  }
}

TEST_F(GlobalTest, TheLoadingCoverGoesAfterTwoSeconds) {
  ASSERT_NE(buildStart(), nullptr);
  // The shipped cover, not a fixture.
  auto cover = LayerManager::showLayer(LayerManager::Layer::LoadingLayer, true, false)->ref();
  ASSERT_TRUE(cover);
  EXPECT_EQ(cover->parent(), Global::s_instance->canvas_high.get());
  // The two waits bracket the limit: 1.95 s is still short of two seconds, and the further 0.1 s
  // makes 2.05 s. The cover is held as a Ref, which turns false once the object is destroyed, so
  // it can be tested after it has gone.
  world->runFor(1.95f);
  EXPECT_TRUE(cover);
  world->runFor(0.1f);
  EXPECT_FALSE(cover);
}

TEST_F(GlobalTest, AdvertisementResultsAreHandedOverOnceAndErrorsAreLogged) {
  Global* root = buildStart();
  ASSERT_NE(root, nullptr);
  int videoCalls = 0;
  bool watched = false;
  root->action_ad_callback = [&](bool end) { ++videoCalls; watched = end; };
  root->isWatchAdEnd = true;
  root->reqFrom = "复活";
  int pageCalls = 0;
  root->action_adPage_callback = [&] { ++pageCalls; };
  root->reqAdPageFrom = "商店";
  // One frame would be enough for the hand-over. The extra frames show that the callbacks are
  // cleared after their run, because a callback left in place would raise the counts above 1.
  world->step(3);
  EXPECT_EQ(videoCalls, 1);
  EXPECT_TRUE(watched);
  EXPECT_EQ(pageCalls, 1);
  EXPECT_FALSE(root->action_ad_callback);
  EXPECT_EQ(root->reqFrom, "");
  EXPECT_EQ(root->reqAdPageFrom, "");
  EXPECT_TRUE(logged("视频广告关闭回调 true 来源：复活"));
  EXPECT_TRUE(logged("插屏广告关闭回调  来源：商店"));

  root->action_ad_callback = [](bool) { throw std::runtime_error("boom"); };
  world->step(2);
  EXPECT_TRUE(logged("GlobalComponent.Update异常:boom"));
  // The callback has to be cleared even though it throws. If it stayed set, the same exception
  // would come back on each following frame.
  EXPECT_FALSE(root->action_ad_callback) << "a failing callback is not run again";

  // Whatever is thrown: logged, and the next frames go on.
  root->action_adPage_callback = [] { throw 42; };
  world->step(2);
  EXPECT_TRUE(logged("GlobalComponent.Update异常:an exception that is not a std::exception"));
  EXPECT_FALSE(root->action_adPage_callback);
}

}  // namespace

namespace {

// The hidden swipe, pointer positions in canvas units of the high canvas.
class DebugGestureTest : public GlobalTest {
protected:
  // isCanDebug is static and outlives the fixture, so it is switched off again here; otherwise the
  // next test would start with the swipe enabled.
  void TearDown() override {
    Consts::isCanDebug = false;
    GlobalTest::TearDown();
  }
  // Plays a swipe as press, move and release on separate frames, so that the code under test sees
  // the start and the end position in different updates. The scripted input takes window
  // positions, hence the conversion from canvas units.
  void swipe(fh::Vec2 from, fh::Vec2 to) {
    auto& input = fh::Input::instance().scripted();
    const fh::Vec2 a = fh::UiSpace::canvasToWindow(from), b = fh::UiSpace::canvasToWindow(to);
    input.press(a.x, a.y);
    world->step();
    input.move(b.x, b.y);
    world->step();
    input.release();
    world->step(2);
  }
  int panelsShown() {
    int n = 0;
    // The comparison yields a bool that adds 0 or 1. The null test comes first because the list
    // may hold an entry without an object, whose name must not be read.
    for (const auto& child : world->find("Canvas_High")->children()) n += child && child->name() == "DebugLayer";
    return n;
  }
  // True when the swipe opened the debug panel; the panel is closed again.
  bool swipeOpensPanel(fh::Vec2 from, fh::Vec2 to) {
    swipe(from, to);
    DebugLayer* panel = DebugLayer::s_instance.get();
    if (!panel) return false;
    // The panel has to be gone before the next swipe, since the gesture is not watched while it is
    // shown. The step after the click gives the close a frame to take effect.
    panel->onClickClose();
    world->step();
    return true;
  }
};

TEST_F(DebugGestureTest, ARightSwipeOfMoreThanOneHundredUnitsHighUpOpensThePanel) {
  ASSERT_NE(buildStart(), nullptr);
  EXPECT_FALSE(swipeOpensPanel({0, 600}, {300, 600})) << "switched off as shipped";
  Consts::isCanDebug = true;
  // This case and the next three vary one thing at a time. A move of 101 units opens the panel and
  // exactly 100 does not; a start at height 579 is too low where 600 works; and a long swipe to
  // the left does not count.
  EXPECT_TRUE(swipeOpensPanel({0, 600}, {101, 600}));
  EXPECT_FALSE(swipeOpensPanel({0, 600}, {100, 600}));
  EXPECT_FALSE(swipeOpensPanel({0, 579}, {300, 600}));
  EXPECT_FALSE(swipeOpensPanel({300, 600}, {0, 600}));
}

TEST_F(DebugGestureTest, WhileThePanelIsShownTheSwipeIsNotWatched) {
  ASSERT_NE(buildStart(), nullptr);
  Consts::isCanDebug = true;
  swipe({0, 600}, {300, 600});
  ASSERT_TRUE(DebugLayer::s_instance);
  // This swipe is long, high and to the right, so it would open a panel if the gesture were still
  // watched. The count of one shows that no second copy was made.
  swipe({-300, 700}, {300, 700});
  EXPECT_EQ(panelsShown(), 1);
}

// The panel's frame-rate readout: the whole part of 1 / the frame's time, on every ninth frame.
TEST_F(GlobalTest, TheDebugPanelShowsTheFrameRateEveryNinthFrame) {
  ASSERT_NE(buildStart(), nullptr);
  fh::GameObject* panel = LayerManager::showLayer(LayerManager::Layer::DebugLayer, true, false);
  ASSERT_NE(panel, nullptr);
  fh::Text* readout = DebugLayer::s_instance->Text_fps.get();
  ASSERT_NE(readout, nullptr);
  struct Case {
    float dt;
    const char* text;
  };
  // 1/60 held as a float gives 59.99..., cut to 59.
  for (const Case& c : {Case{0.02f, "fps:50"}, Case{0.04f, "fps:25"}, Case{1.0f / 60.0f, "fps:59"}}) {
    // Steps the engine directly because the frame time differs per case. The readout is due on
    // this first frame: 1 / 0.02 gives 50 and 1 / 0.04 gives 25.
    world->engine().step(c.dt);
    EXPECT_EQ(readout->getText(), c.text);
    // Emptied so that a write during the next eight frames would show. Comparing with the old text
    // would miss it, since the same frame time gives the same text.
    readout->setText("");
    for (int i = 0; i < 8; ++i) world->engine().step(c.dt);
    EXPECT_EQ(readout->getText(), "") << "eight frames without a readout";
  }
  // A case takes nine frames, one with a readout and eight without. After three cases, 27 frames,
  // the counter has gone round three times and stands at 0 again.
  EXPECT_EQ(Global::s_instance->fpsFlag, 0);
}

}  // namespace
