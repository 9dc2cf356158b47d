#pragma once
// The start scene as the program builds it, on the shipped resources only (no test stand-ins):
// the application root, the main menu with the splash over it and the 3D menu world. Each test
// gets a fresh data folder; what a previous run stored is written before the start-up reads it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/resources.h"
#include "engine/input/input.h"
#include "engine/render/Camera.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSpace.h"
#include "game/battle/CameraTrack.h"
#include "game/battle/GameExitLayer.h"
#include "game/battle/GameScript.h"
#include "game/battle/GameUIScript.h"
#include "game/battle/RockerScript.h"
#include "game/data/GameData.h"
#include "game/data/Tables.h"
#include "game/enemies/EnemyManager.h"
#include "game/progression/AchievementLayer.h"
#include "game/progression/HeroLayer.h"
#include "game/progression/ShopLayer.h"
#include "game/shell/ChoiceMapLayer.h"
#include "game/shell/ChoiceModeLayer.h"
#include "game/shell/MainLayer.h"
#include "game/shell/RankLayer.h"
#include "game/shell/SetLayer.h"
#include "tests/game/shell/ShellTestSupport.h"

namespace menu_test {

inline void resetMenuState() { shell_test::resetShellState(); }

class MenuTest : public ::testing::Test {
protected:
  void SetUp() override {
    resetMenuState();
    world = std::make_unique<fh::test::TestWorld>();
    fh::resources().setRoots({FH_RESOURCES_DIR, FH_GENERATED_DIR});
    std::string error;
    ASSERT_TRUE(loadGameTables(error)) << error;
  }
  void TearDown() override {
    world.reset();
    resetMenuState();
  }

  // What a previous run left in the store, read by the start-up.
  void stored(const std::string& key, int value) { fh::KeyValueStore::shared().setInt(key, value); }
  int storedInt(const std::string& key) { return fh::KeyValueStore::shared().getInt(key, -1); }

  // The start scene and its first frame (the menu's and the splash's starts). The tutorial is over
  // unless a test stores an earlier step first.
  MainLayer* buildMenu(int guideStep = static_cast<int>(GuideStep::End)) {
    stored("guideStep", guideStep);
    EXPECT_TRUE(Global::buildStartScene());
    world->step();
    return MainLayer::s_instance.get();
  }
  // The splash gone and the menu entered.
  MainLayer* buildEnteredMenu(int guideStep = static_cast<int>(GuideStep::End)) {
    MainLayer* menu = buildMenu(guideStep);
    world->runFor(2.6f);
    return menu;
  }

  fh::GameObject* find(const std::string& path) { return world->find(path); }
  fh::GameObject* menuChild(const std::string& path) {
    MainLayer* menu = MainLayer::s_instance.get();
    return menu ? menu->gameObject().findChild(path) : nullptr;
  }
  std::string textOf(fh::GameObject* obj) {
    auto* t = obj ? obj->getComponent<fh::Text>() : nullptr;
    return t ? t->getText() : "<none>";
  }
  float width(fh::GameObject* obj) {
    auto* rt = obj ? obj->getComponent<fh::RectTransform>() : nullptr;
    return rt ? rt->width() : -1;
  }
  fh::GameObject* camera() { return &Global::s_instance->camera_main_world->gameObject(); }
  fh::GameObject* stageStrip() { return find("mainWorld/MainMapPoint"); }
  fh::GameObject* heroPoint() { return find("mainWorld/heroPoint"); }
  // Layers of a class on a canvas, leaving out those that go at the end of this frame.
  template <class T>
  int shownOn(fh::GameObject* canvas) {
    int n = 0;
    for (const auto& layer : canvas->children())
      if (layer->getComponent<T>() && !layer->isDestroying()) ++n;
    return n;
  }
  // A tap at a canvas point through the real pointer path (down in one frame, up in the next).
  void tapAt(fh::Vec2 canvasPoint) {
    const fh::Vec2 p = fh::UiSpace::canvasToWindow(canvasPoint);
    fh::Input::instance().scripted().tap(p.x, p.y);
    world->step(3);
  }
  bool logged(const std::string& part) const { return world->log().contains(part); }

  std::unique_ptr<fh::test::TestWorld> world;
};

}  // namespace menu_test
