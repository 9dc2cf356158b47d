// Escape on the desktop during a battle: it closes the settings, pause and exit screens as their
// buttons do, and with none of them up it opens the exit confirmation as the HUD's back button
// does, but never over another screen, and not once the battle is over.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/resources.h"
#include "engine/input/input.h"
#include "engine/store/CredentialStore.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Canvas.h"
#include "game/battle/GameBuffLayer.h"
#include "game/battle/GameExitLayer.h"
#include "game/battle/GameScript.h"
#include "game/battle/GameUIScript.h"
#include "game/battle/RockerScript.h"
#include "game/data/Tables.h"
#include "game/data/UserData.h"
#include "game/enemies/EnemyManager.h"
#include "game/shell/Global.h"
#include "game/shell/LayerManager.h"
#include "game/shell/ToastScript.h"
#include "support/GameState.h"
#include "support/harness.h"

namespace {

class GameUIEscapeTest : public ::testing::Test {
protected:
  void SetUp() override {
    world_ = std::make_unique<fh::test::TestWorld>();
    fh::resources().setRoots(
        {FH_TEST_RESOURCES_DIR "/Battle/Screens", FH_TEST_RESOURCES_DIR, FH_RESOURCES_DIR, FH_GENERATED_DIR});
    fh::test::resetGameState();
    fh::GameObject* normal = nullptr;
    fh::GameObject* high = nullptr;
    fh::Canvas::createStandard(&normal, &high);
    fh::GameObject* rootObj = world_->create("Global").get();
    rootObj->setActive(false);  // the root's start-up is not under test
    Global* root = rootObj->addComponent<Global>();
    root->canvas = normal->ref();
    root->canvas_high = high->ref();
    Global::s_instance = root->ref<Global>();
    game_ = world_->create("GameWorld")->addComponent<GameScript>();
    ASSERT_TRUE(LayerManager::showLayer(LayerManager::Layer::GameUILayer, false, false));
    world_->step();
  }
  void TearDown() override {
    fh::test::resetGameState();
    world_.reset();
  }
  void press(const char* key) {
    fh::Input::instance().scripted().key(key);
    world_->step(2);  // down, then up
  }
  int exitScreens() {
    int n = 0;
    for (const auto& c : Global::s_instance->canvas_high->children())
      if (c->getComponent<GameExitLayer>()) ++n;
    return n;
  }

  std::unique_ptr<fh::test::TestWorld> world_;
  GameScript* game_ = nullptr;
};

TEST_F(GameUIEscapeTest, EscapeOpensTheExitScreenOnTheHighCanvasOnce) {
  press("P");
  EXPECT_EQ(exitScreens(), 0) << "only Escape";
  press("Escape");
  ASSERT_EQ(exitScreens(), 1);
  EXPECT_NE(world_->find("Canvas_High/GameExitLayer"), nullptr);
  EXPECT_FALSE(RockerScript::s_instance->isEnable) << "the hero stands still as with the back button";
  press("Escape");
  world_->runFor(0.5f);
  EXPECT_EQ(exitScreens(), 0) << "a second Escape cancels it, as its cancel button does";
  EXPECT_TRUE(RockerScript::s_instance->isEnable);
  press("Escape");
  EXPECT_EQ(exitScreens(), 1) << "open again once the first one has gone";
}

TEST_F(GameUIEscapeTest, EscapeClosesTheSettingsPauseAndExitScreensTheWayTheirButtonsDo) {
  struct Case {
    LayerManager::Layer layer;
    bool high;
  };
  for (Case c : {Case{LayerManager::Layer::SetLayer, true}, Case{LayerManager::Layer::GamePauseLayer, false},
                 Case{LayerManager::Layer::GameExitLayer, true}}) {
    const std::string name(LayerManager::layerName(c.layer));
    const std::string path = (c.high ? "Canvas_High/" : "Canvas/") + name;
    ASSERT_NE(LayerManager::showLayer(c.layer, c.high, false), nullptr) << name;
    world_->runFor(0.5f);  // grown in
    press("Escape");
    press("Escape");  // a second press while it shrinks closes nothing more and opens nothing
    world_->runFor(0.5f);
    EXPECT_EQ(world_->find(path), nullptr) << name << " closed by Escape";
    EXPECT_EQ(exitScreens(), 0) << name;
    EXPECT_TRUE(RockerScript::s_instance->isEnable) << name << ": the stick is back";
  }
  press("Escape");
  EXPECT_EQ(exitScreens(), 1) << "with nothing left to close, Escape asks to leave the battle";
}

TEST_F(GameUIEscapeTest, EscapeDoesNothingWhileAnotherScreenIsUp) {
  struct Case {
    LayerManager::Layer layer;
    bool high;
  };
  // Screens that wait for a choice (or the talk box, for a tap) are not closed by Escape.
  for (Case c : {Case{LayerManager::Layer::GameBuffLayer, false}, Case{LayerManager::Layer::GameResultLayer, false},
                 Case{LayerManager::Layer::GuideTalkLayer, true}}) {
    const std::string name(LayerManager::layerName(c.layer));
    fh::GameObject* shown = LayerManager::showLayer(c.layer, c.high, false);
    ASSERT_NE(shown, nullptr) << name;
    world_->step();
    press("Escape");
    EXPECT_EQ(exitScreens(), 0) << name;
    fh::GameObject::destroy(shown);
    world_->step();
    ASSERT_EQ(world_->find((c.high ? "Canvas_High/" : "Canvas/") + name), nullptr) << name;
  }
  ToastScript::show("提示");  // a toast is not a screen
  world_->step();
  ASSERT_GT(Global::s_instance->canvas_high->children().size(), 0u) << "the toast is up";
  press("Escape");
  EXPECT_EQ(exitScreens(), 1);
}

TEST_F(GameUIEscapeTest, EscapeDoesNothingOnceTheBattleIsOverOrWithoutOne) {
  game_->isGameOver = true;
  press("Escape");
  EXPECT_EQ(exitScreens(), 0);
  fh::GameObject::destroy(&game_->gameObject());
  world_->step();
  ASSERT_EQ(GameScript::s_instance.get(), nullptr);
  press("Escape");
  EXPECT_EQ(exitScreens(), 0);
}

}  // namespace
