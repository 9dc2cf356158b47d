// The battle camera's see-through look: what hides the hero or an enemy from the camera is drawn
// see-through while it does, and gets its own look back afterwards.
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/battle/HeroScript.h"
#include "game/battle/SeeThroughScript.h"
#include "game/data/EnemyConfigEntity.h"
#include "game/enemies/EnemyScript.h"
#include "support/GameState.h"
#include "support/harness.h"

namespace {

class SeeThroughTest : public ::testing::Test {
protected:
  void SetUp() override {
    fh::test::resetGameState();
    fh::GameObject* battle = world.create("GameWorld").get();
    battle->setActive(false);  // published, idle
    game = battle->addComponent<GameScript>();
    GameScript::s_instance = game->ref<GameScript>();
    fh::GameObject* cam = world.create("Camera").get();
    cam->transform().setPosition({0, 18, -15});
    see = cam->addComponent<SeeThroughScript>();
    fh::GameObject* hero = world.create("Hero").get();
    hero->addComponent<HeroScript>()->setEnabled(false);
    game->myHeroScript = hero->getComponent<HeroScript>()->ref<HeroScript>();
  }
  void TearDown() override { fh::test::resetGameState(); }

  // A box with a look of its own, tagged as the map's walls are.
  fh::GameObject* block(const std::string& name, fh::Vec3 at, const std::string& tag = "Wall") {
    fh::GameObject* obj = world.create(name).get();
    obj->setTag(tag);
    obj->transform().setPosition(at);
    auto* r = obj->addComponent<fh::MeshRenderer>();
    r->material = "Materials/map_wall";
    obj->addComponent<fh::BoxCollider>()->size = {4, 3, 1};
    fh::GameObject* cap = world.create("cap", obj).get();
    cap->addComponent<fh::MeshRenderer>();  // inherits the wall's look
    return obj;
  }
  static float alphaOf(fh::GameObject* o) { return o->getComponent<fh::MeshRenderer>()->effectiveMaterial()->alpha; }

  fh::test::TestWorld world;
  GameScript* game = nullptr;
  SeeThroughScript* see = nullptr;
};

TEST_F(SeeThroughTest, AWallBetweenTheCameraAndTheHeroFadesWhileItHidesIt) {
  fh::GameObject* front = block("front", {0, 1.5f, -2});  // on the line from the camera down to the hero
  fh::GameObject* aside = block("aside", {10, 1.5f, -2});
  world.step(2);
  EXPECT_LT(alphaOf(front), 0.5f);
  EXPECT_LT(alphaOf(front->findChild("cap")), 0.5f) << "its parts fade with it";
  EXPECT_FLOAT_EQ(alphaOf(aside), 1.0f);
  EXPECT_EQ(see->fadedObjects(), std::vector<fh::GameObject*>{front});

  front->transform().setPosition({-10, 1.5f, -2});  // no longer in the way
  world.step(2);
  EXPECT_FLOAT_EQ(alphaOf(front), 1.0f);
  EXPECT_EQ(front->getComponent<fh::MeshRenderer>()->material, "Materials/map_wall");
  EXPECT_EQ(front->findChild("cap")->getComponent<fh::MeshRenderer>()->material, "") << "it inherits again";
  EXPECT_TRUE(see->fadedObjects().empty());
}

TEST_F(SeeThroughTest, EnemiesAreSeenThroughWallsAndTheHeroThroughBossesOnly) {
  fh::GameObject* enemy = world.create("Bat").get();
  enemy->transform().setPosition({6, 0, 4});
  EnemyManager::addEnemy(enemy);
  fh::GameObject* wall = block("wall", {4.8f, 4.4f, 0.2f});  // between the camera and the bat
  fh::GameObject* bat = block("bat", {0, 1.5f, -2}, "Enemy");  // a plain enemy in front of the hero
  EnemyScript* small = bat->addComponent<EnemyScript>();
  small->setEnabled(false);
  world.step(2);
  EXPECT_LT(alphaOf(wall), 0.5f);
  EXPECT_FLOAT_EQ(alphaOf(bat), 1.0f) << "a small enemy in front of the hero stays as it is";

  EnemyConfigData bossRow;
  bossRow.isBoss = 1;
  small->enemyConfigData = &bossRow;
  world.step(2);
  EXPECT_LT(alphaOf(bat), 0.5f) << "a boss in front of the hero fades";
  see->setEnabled(false);
  EXPECT_FLOAT_EQ(alphaOf(bat), 1.0f);
  EXPECT_FLOAT_EQ(alphaOf(wall), 1.0f);
  small->enemyConfigData = nullptr;
}

}  // namespace
