// The scene-colour components and the screenshot key without a screen.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/render/RenderSettings.h"
#include "game/platform/SceneColors.h"
#include "game/platform/ScreenshoUtil.h"
#include "support/harness.h"

using fh::Color;

// Checks that the colour components write into the shared render settings and that the screenshot
// key does nothing without a screen. Each test makes its own world, adds the component to a new
// object and steps frames, then reads the settings, the component or the log.
TEST(SceneColors, AmbientIsSetEveryFrameAndFogWhenEnabled) {
  fh::test::TestWorld world;
  auto& rs = fh::RenderSettings::current();
  auto obj = world.create("env");
  auto* ambient = obj->addComponent<LightAmbientColor>();
  ambient->color = Color{0.1f, 0.2f, 0.3f, 1};
  world.step();
  EXPECT_EQ(rs.ambientColor, ambient->color);
  rs.ambientColor = Color{1, 1, 1, 1};
  world.step();
  EXPECT_EQ(rs.ambientColor, ambient->color) << "set again every frame";

  auto fogObj = world.create("fog");
  // Switched off before the component is added, so it is not enabled until setActive(true) below.
  fogObj->setActive(false);
  auto* fog = fogObj->addComponent<SceneFogColor>();
  fog->color = Color{0.9f, 0.1f, 0.1f, 1};
  Color before = rs.fogColor;
  world.step();
  EXPECT_EQ(rs.fogColor, before) << "not while disabled";
  fogObj->setActive(true);
  // No frame is stepped after the activation, so the fog colour must be written as the component
  // is enabled.
  EXPECT_EQ(rs.fogColor, fog->color);
}

TEST(ScreenshotKey, WithoutAScreenNothingIsWrittenAndNoToastShown) {
  fh::test::TestWorld world;
  auto* shot = world.create("shot")->addComponent<ScreenshoUtil>();
  shot->savePath = (world.dataDir() / "shots/").string();
  fh::Input::instance().scripted().key("P");
  world.step(3);
  EXPECT_EQ(shot->saveName, "");
  EXPECT_FALSE(world.log().contains("已截图"));
}
