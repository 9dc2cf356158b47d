// The pause screen's rows on the shipped template: one per picked buff, named by place, each
// with the buff's text beside its number, and a trace line naming what was listed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/battle/GamePauseLayer.h"
#include "game/battle/GameScript.h"
#include "game/battle/HeroScript.h"
#include "game/data/Tables.h"
#include "game/shell/Global.h"
#include "game/shell/LayerManager.h"
#include "support/GameState.h"
#include "support/harness.h"

namespace {

// The fixture builds just enough of a battle for the pause screen: a Global with two canvases, a
// GameScript and a HeroScript, but no map or enemies. A test fills hero_->buffList first, then
// calls open() and reads the rows by path under the returned object. world_ owns the objects, so
// game_ and hero_ are plain pointers that end with it.
class GamePauseLayerTest : public ::testing::Test {
protected:
  void SetUp() override {
    world_ = std::make_unique<fh::test::TestWorld>();
    fh::resources().setRoots({FH_RESOURCES_DIR, FH_GENERATED_DIR});
    fh::test::resetGameState();
    fh::GameObject* normal = nullptr;
    fh::GameObject* high = nullptr;
    fh::Canvas::createStandard(&normal, &high);
    fh::GameObject* rootObj = world_->create("Global").get();
    // Inactive before the component is added, so that Global's own start-up stays out of the test;
    // the canvases and s_instance are therefore set by hand.
    rootObj->setActive(false);
    Global* root = rootObj->addComponent<Global>();
    root->canvas = normal->ref();
    root->canvas_high = high->ref();
    Global::s_instance = root->ref<Global>();
    game_ = world_->create("GameWorld")->addComponent<GameScript>();
    hero_ = world_->create("Hero", &game_->gameObject())->addComponent<HeroScript>();
    game_->myHeroScript = hero_->ref<HeroScript>();
    world_->step();
  }
  void TearDown() override {
    world_.reset();
    fh::test::resetGameState();
  }
  fh::GameObject* open() {
    fh::GameObject* obj = LayerManager::showLayer(LayerManager::Layer::GamePauseLayer, false, false);
    world_->step();
    return obj;
  }
  static std::string textAt(fh::GameObject* root, const std::string& path) {
    fh::GameObject* o = root ? root->findChild(path) : nullptr;
    fh::Text* t = o ? o->getComponent<fh::Text>() : nullptr;
    return t ? t->getText() : "<none>";
  }
  std::unique_ptr<fh::test::TestWorld> world_;
  GameScript* game_ = nullptr;
  HeroScript* hero_ = nullptr;
};

TEST_F(GamePauseLayerTest, RowsAreNamedByPlaceAndShowTheBuffTextBesideTheNumber) {
  GameBuffData a{16, 3, "攻击力提升15%", 0.15f, 2, 1, "buff_3"};
  GameBuffData b{10, 10, "移动速度+0.5", 0.5f, 1, 1, "buff_10"};
  // The same buff twice must give two rows, not one merged row. The list holds addresses of these
  // locals, so they must outlive every step of the world.
  hero_->buffList = {&a, &b, &a};
  fh::GameObject* obj = open();
  ASSERT_NE(obj, nullptr);
  const std::string rows = "bg/list/content/";
  EXPECT_EQ(textAt(obj, rows + "item0/desc"), "攻击力提升15%");
  EXPECT_EQ(textAt(obj, rows + "item1/desc"), "移动速度+0.5");
  // The row shows the value 0.5 as a percentage, 0.5 * 100 = 50.
  EXPECT_EQ(textAt(obj, rows + "item1/num"), "50%") << "the number alone would not say it is a speed";
  EXPECT_EQ(textAt(obj, rows + "item2/desc"), "攻击力提升15%");
  EXPECT_EQ(obj->findChild(rows + "item3"), nullptr);
  // The ids are each buff's first field in list order, repeats included: a gives 16, not its
  // second field 3.
  EXPECT_TRUE(world_->log().contains("GamePauseLayer: 3 buffs listed: 16 10 16"));
}

TEST_F(GamePauseLayerTest, WithoutBuffsTheListIsEmptyAndTheNoteShows) {
  fh::GameObject* obj = open();
  ASSERT_NE(obj, nullptr);
  EXPECT_TRUE(obj->findChild("bg/list/content")->children().empty());
  // activeInHierarchy also fails if a parent of the note is switched off.
  EXPECT_TRUE(obj->findChild("bg/listbg/empty")->activeInHierarchy());
  EXPECT_TRUE(world_->log().contains("GamePauseLayer: 0 buffs listed:"));
}

}  // namespace
