// The mini-map in the shipped HUD with fixture level rows (theme 1 level 1: centre "10,20",
// scale 4): the picture, the dots' colours and places, and their removal.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/resources.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/GameScript.h"
#include "game/battle/GameUIScript.h"
#include "game/data/Tables.h"
#include "game/enemies/MiniMapScript.h"
#include "support/GameState.h"
#include "support/harness.h"

namespace {

// Runs the mini-map inside the HUD layer: the fixture instantiates the layer and adds a disabled
// battle, setMap loads a row's centre and scale, follow registers world objects, and a world step
// places their dots. A dot lands at basePos plus centre plus scale times world x and z, which is
// how the expected numbers are worked out. The script is reached through its static instance, so
// SetUp and TearDown rebuild the world and reset the shared game state around each test.
class MiniMapTest : public ::testing::Test {
protected:
  std::unique_ptr<fh::test::TestWorld> world;
  MiniMapScript* map = nullptr;
  fh::Ref<fh::GameObject> battle;

  void SetUp() override {
    fh::Screen::setSize(720, 1560);
    world = std::make_unique<fh::test::TestWorld>();
    // The roots go in before the layer is instantiated, because its prefab is looked up through
    // them. The test folders are listed ahead of the shipped and generated ones.
    fh::resources().setRoots(
        {FH_TEST_RESOURCES_DIR "/Battle/Hud", FH_TEST_RESOURCES_DIR, FH_RESOURCES_DIR, FH_GENERATED_DIR});
    fh::test::resetGameState();
    fh::GameObject* canvas = nullptr;
    fh::Canvas::createStandard(&canvas, nullptr);
    auto layer = world->instantiate("Prefabs/Layers/GameUILayer", canvas);
    ASSERT_TRUE(layer);
    // Read with no step in between, so the script has to publish itself while the layer is being
    // instantiated.
    map = MiniMapScript::s_instance.get();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->mapImg && map->demo_point && map->btn_eye);
    // A battle exists: the dots move only then. Its own frame work stays off.
    battle = world->create("battle");
    battle->addComponent<GameScript>()->setEnabled(false);
    world->step();
  }
  // The world goes first, so objects being torn down still meet the state they ran with; the reset
  // then clears it for the next test.
  void TearDown() override {
    world.reset();
    fh::test::resetGameState();
  }
  // Tag and position are set before addTarget, so registration already sees the finished object.
  // Callers keep the returned reference to move or destroy the target later.
  fh::Ref<fh::GameObject> follow(const char* tag, fh::Vec3 at) {
    auto obj = world->create(tag);
    obj->setTag(tag);
    obj->transform().setPosition(at);
    map->addTarget(obj.get());
    return obj;
  }
  // Dots are indexed in order of registration, and the indices close up when one is removed: index
  // 0 may name another dot after a target dies.
  fh::GameObject* dotOf(size_t i) { return map->list_point.at(i).point.get(); }
};

TEST_F(MiniMapTest, SetMapTakesTheRowAndShowsThatMapsPicture) {
  map->setMap(1, 1);
  EXPECT_FLOAT_EQ(map->centerPos.x, 10);
  EXPECT_FLOAT_EQ(map->centerPos.y, 20);
  EXPECT_FLOAT_EQ(map->worldScale, 4);
  EXPECT_EQ(map->mapImg->spriteRef().name, "map1_1");
  fh::Vec2 size = map->mapImg->gameObject().getComponent<fh::RectTransform>()->size();
  const fh::Sprite* sprite = map->mapImg->currentSprite();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(size.x, sprite->size.x) << "native size";

  // A second call must replace the first row completely; this row also covers negative and
  // fractional numbers.
  map->setMap(1, 2);
  EXPECT_FLOAT_EQ(map->centerPos.x, -7.5f);
  EXPECT_FLOAT_EQ(map->centerPos.y, 0.25f);
  EXPECT_FLOAT_EQ(map->worldScale, 2.5f);
}

TEST_F(MiniMapTest, DotsAreColouredByTagAndPlacedFromWorldXAndZ) {
  map->setMap(1, 1);
  auto enemy = follow("Enemy", {3, 0, -2});
  auto hero = follow("Hero", {0, 5, 0});
  auto tp = follow("TP", {-1, 0, 1});
  auto other = follow("Untagged", {0, 0, 0});
  world->step();
  ASSERT_EQ(map->list_point.size(), 4u);
  struct Expect {
    float x, y;
    fh::Color color;
  };
  fh::Color plain = map->demo_point->getComponent<fh::Image>()->color;
  // With centre (10, 20) and scale 4, the enemy at x 3, z -2 lands at 10 + 3 * 4 = 22 and 20 - 2 *
  // 4 = 12. The hero's height of 5 plays no part, and the untagged object keeps the demo point's
  // colour.
  Expect expects[] = {{22, 12, {1, 0, 0, 0.8f}}, {10, 20, {0, 1, 0, 0.8f}}, {6, 24, {0.7137255f, 1, 1, 0.8f}}, {10, 20, plain}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    fh::GameObject* dot = dotOf(i);
    EXPECT_EQ(dot->parent(), &map->mapImg->gameObject());
    EXPECT_TRUE(dot->activeSelf());
    EXPECT_NEAR(dot->transform().localPosition().x, expects[i].x, 1e-4);
    EXPECT_NEAR(dot->transform().localPosition().y, expects[i].y, 1e-4);
    EXPECT_EQ(dot->transform().localPosition().z, 0);
    fh::Color c = dot->getComponent<fh::Image>()->color;
    EXPECT_NEAR(c.r, expects[i].color.r, 1e-5);
    EXPECT_NEAR(c.g, expects[i].color.g, 1e-5);
    EXPECT_NEAR(c.b, expects[i].color.b, 1e-5);
    EXPECT_NEAR(c.a, expects[i].color.a, 1e-5);
  }

  // basePos shifts the finished place and is not scaled: a target at the origin goes to 100 + 10 =
  // 110 and -100 + 20 = -80.
  map->basePos = {100, -100};
  enemy->transform().setPosition({0, 0, 0});
  world->step();
  EXPECT_NEAR(dotOf(0)->transform().localPosition().x, 110, 1e-4);
  EXPECT_NEAR(dotOf(0)->transform().localPosition().y, -80, 1e-4);
}

TEST_F(MiniMapTest, EveryRegistrationMakesItsOwnDot) {
  auto hero = follow("Hero", {0, 0, 0});
  // The same hero is registered again on purpose: there is no check for duplicates, so two
  // registrations and the TP give three dots.
  map->addTarget(hero.get());
  follow("TP", {1, 0, 1});
  ASSERT_EQ(map->list_point.size(), 3u);
  EXPECT_NE(dotOf(0), dotOf(1));
  EXPECT_EQ(map->mapImg->gameObject().childCount(), 3u);
}

TEST_F(MiniMapTest, DotsOfDestroyedObjectsGoInThatFrameAndTheRestStillMove) {
  map->setMap(1, 1);
  auto a = follow("Enemy", {1, 0, 1});
  auto b = follow("Enemy", {2, 0, 2});
  auto hero = follow("Hero", {0, 0, 0});
  world->step();
  fh::Ref<fh::GameObject> dotA = map->list_point[0].point;
  // Two neighbouring entries die in one frame, which would expose a removal loop that skips the
  // entry after an erased one. The hero moves in that same frame and must still be placed, at 10 +
  // 4 = 14 and 20 - 4 = 16.
  fh::GameObject::destroy(a);
  fh::GameObject::destroy(b);
  hero->transform().setPosition({1, 0, -1});
  world->step();
  ASSERT_EQ(map->list_point.size(), 1u);
  EXPECT_EQ(map->list_point[0].target.get(), hero.get());
  EXPECT_NEAR(dotOf(0)->transform().localPosition().x, 14, 1e-4);
  EXPECT_NEAR(dotOf(0)->transform().localPosition().y, 16, 1e-4);
  EXPECT_FALSE(dotA) << "the dot itself is destroyed";
  EXPECT_EQ(map->mapImg->gameObject().childCount(), 1u);
}

TEST_F(MiniMapTest, WithoutABattleNothingMovesAndHidingScalesX) {
  map->setMap(1, 1);
  auto enemy = follow("Enemy", {3, 0, -2});
  fh::GameObject::destroy(battle);
  world->step();
  GameScript::s_instance = {};
  fh::Vec3 before = dotOf(0)->transform().localPosition();
  // Were dots still updated, this move would put x at 10 + 5 * 4 = 30.
  enemy->transform().setPosition({5, 0, 5});
  world->step();
  EXPECT_EQ(dotOf(0)->transform().localPosition().x, before.x);

  // Hiding squeezes only the x scale to 0 and leaves y at 1, so showing again just needs x back at
  // 1.
  map->setIsShow(false);
  fh::Vec3 s = map->gameObject().transform().localScale();
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(s.y, 1);
  map->setIsShow(true);
  EXPECT_EQ(map->gameObject().transform().localScale().x, 1);
}

}  // namespace
