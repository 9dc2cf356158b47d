// The sixteen built maps of theme 1 in the engine: they load without a complaint and hold what the
// battle needs, the bosses stand on levels 4, 8, 12 and 16, level 1 keeps the layout the scripted
// runs rely on, and level 3's plate turns its road into a bridge and opens the gate.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/resources.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/battle/TPScript.h"
#include "game/data/EnemyConfigEntity.h"
#include "game/data/Tables.h"
#include "game/enemies/EnemyScript.h"
#include "game/enemies/MoveRoad3.h"
#include "support/harness.h"

namespace {

class MapTemplates : public ::testing::Test {
protected:
  void SetUp() override {
    world_ = std::make_unique<fh::test::TestWorld>();
    fh::resources().setRoots({FH_RESOURCES_DIR, FH_GENERATED_DIR});
    resetAllTables();
  }
  void TearDown() override {
    world_.reset();
    resetAllTables();
  }
  fh::Ref<fh::GameObject> load(int level) {
    return world_->instantiate("Prefabs/maps/map1/Scence" + std::to_string(level));
  }
  // The first collider a ray meets, or none.
  fh::Collider* firstHit(fh::Vec3 from, fh::Vec3 dir, float distance, bool triggers = true) {
    fh::RaycastHit hit;
    return fh::Physics::instance().raycast(from, dir, distance, &hit, triggers) ? hit.collider : nullptr;
  }
  std::unique_ptr<fh::test::TestWorld> world_;
};

TEST_F(MapTemplates, EveryLevelLoadsCleanlyWithEnemiesDoorTeleportFloorAndWalls) {
  for (int level = 1; level <= 16; ++level) {
    SCOPED_TRACE(level);
    world_->log().clear();
    fh::Ref<fh::GameObject> map = load(level);
    ASSERT_TRUE(map);
    EXPECT_TRUE(world_->log().lines().empty()) << world_->log().lines().front();
    fh::GameObject* enemys = map->findChild("enemys");
    ASSERT_NE(enemys, nullptr);
    EXPECT_GE(enemys->childCount(), 3u);
    for (const auto& e : enemys->children()) EXPECT_NE(e->getComponent<EnemyScript>(), nullptr) << e->name();
    fh::GameObject* door = map->findChild("map/door");
    ASSERT_NE(door, nullptr);
    ASSERT_NE(door->getComponent<fh::Animator>(), nullptr);
    EXPECT_TRUE(door->getComponent<fh::Animator>()->hasState("door_open"));
    fh::GameObject* tp = map->findChild("TP");
    ASSERT_NE(tp, nullptr);
    EXPECT_TRUE(tp->compareTag("TP"));
    EXPECT_NE(tp->getComponent<fh::Collider>(), nullptr);
    EXPECT_NE(tp->getComponent<TPScript>(), nullptr);
    EXPECT_GT(tp->transform().position().z, door->transform().position().z) << "the teleport is behind the door";
    ASSERT_NE(map->findChild("map/floor"), nullptr);
    EXPECT_TRUE(map->findChild("map/floor")->compareTag("Floor"));
    int walls = 0;
    for (const auto& c : map->findChild("map")->children())
      if (c->compareTag("Wall")) {
        ++walls;
        EXPECT_NE(c->getComponent<fh::BoxCollider>(), nullptr) << c->name();
      }
    EXPECT_GE(walls, 4);
    EXPECT_LE(walls, 24) << "wall runs are merged into few boxes";
    fh::GameObject::destroy(map);
    world_->step();
  }
}

TEST_F(MapTemplates, BossesStandOnEveryFourthLevel) {
  const std::map<int, int> bossOf = {{4, 3}, {8, 6}, {12, 9}, {16, 12}};  // level -> enemy id
  for (int level = 1; level <= 16; ++level) {
    SCOPED_TRACE(level);
    fh::Ref<fh::GameObject> map = load(level);
    ASSERT_TRUE(map);
    std::vector<int> bosses;
    for (const auto& e : map->findChild("enemys")->children()) {
      const int id = e->getComponent<EnemyScript>()->enemyId;
      const EnemyConfigData* row = EnemyConfigEntity::getInstance()->getDataByName(id);
      ASSERT_NE(row, nullptr) << e->name() << " has no enemy row " << id;
      if (row->isBoss == 1) bosses.push_back(id);
    }
    if (bossOf.count(level)) EXPECT_EQ(bosses, std::vector<int>{bossOf.at(level)});
    else EXPECT_TRUE(bosses.empty());
    fh::GameObject::destroy(map);
    world_->step();
  }
}

TEST_F(MapTemplates, LevelOneHasThreeWeakEnemiesAheadAndAClearWayToTheDoor) {
  fh::Ref<fh::GameObject> map = load(1);
  ASSERT_TRUE(map);
  fh::GameObject* enemys = map->findChild("enemys");
  ASSERT_EQ(enemys->childCount(), 3u);
  for (const auto& e : enemys->children()) {
    SCOPED_TRACE(e->name());
    const int id = e->getComponent<EnemyScript>()->enemyId;
    EXPECT_TRUE(id == 1 || id == 4) << "a bat or a small spider";
    const fh::Vec3 p = e->transform().position();
    EXPECT_GE(p.z, 5);
    EXPECT_LE(p.z, 7);
    EXPECT_GE(p.x, -3);
    EXPECT_LE(p.x, 3);
  }
  fh::GameObject* door = map->findChild("map/door");
  const fh::Vec3 d = door->transform().position(), t = map->findChild("TP")->transform().position();
  EXPECT_NEAR(d.x, 0, 1e-4f);
  EXPECT_GE(d.z, 9);
  EXPECT_LE(d.z, 12);
  EXPECT_NEAR(t.x, 0, 1e-4f);
  EXPECT_GT(t.z, d.z);
  EXPECT_LE(t.z, d.z + 3) << "right behind the door";

  // With the enemies gone, a ray from the start at body height meets nothing before the door's
  // leaf: no wall, no pillar, no trap volume.
  for (const auto& e : enemys->children()) fh::GameObject::destroy(e.get());
  world_->step(2);
  fh::Collider* first = firstHit({0, 1, 0}, {0, 0, 1}, 30);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->gameObject().name(), "leaf");
  EXPECT_EQ(first->gameObject().transform().parent(), &door->transform());
}

TEST_F(MapTemplates, LevelsTwoAndThreeHaveTheTeleportStraightAhead) {
  // Walking straight on (+z) from the start meets only the exit door, or on level 3 the gate of
  // the bridge first.
  for (auto [level, blocker] : {std::pair{2, "leaf"}, std::pair{3, "panel"}}) {
    SCOPED_TRACE(level);
    fh::Ref<fh::GameObject> map = load(level);
    const fh::Vec3 t = map->findChild("TP")->transform().position();
    EXPECT_NEAR(t.x, 0, 1e-4f);
    EXPECT_GT(t.z, 10);
    EXPECT_NEAR(map->findChild("map/door")->transform().position().x, 0, 1e-4f);
    for (const auto& e : map->findChild("enemys")->children()) fh::GameObject::destroy(e.get());
    world_->step(2);
    fh::Collider* first = firstHit({0, 1, 0}, {0, 0, 1}, 40, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject().name(), blocker);
    fh::GameObject::destroy(map);
    world_->step();
  }
}

TEST_F(MapTemplates, LevelThreesPlateTurnsTheRoadIntoABridgeAndOpensTheGate) {
  fh::Ref<fh::GameObject> map = load(3);
  ASSERT_TRUE(map);
  // Exactly one plate drives, and it goes by the plain name.
  int drivers = 0;
  for (const auto& t : map->findChild("traps")->children())
    if (auto* p = t->getComponent<MoveRoad3>(); p && p->isTrue) ++drivers;
  EXPECT_EQ(drivers, 1);
  ASSERT_NE(map->findChild("traps/MoveRoad3"), nullptr);
  MoveRoad3* driver = map->findChild("traps/MoveRoad3")->getComponent<MoveRoad3>();
  ASSERT_NE(driver, nullptr);
  ASSERT_TRUE(driver->isTrue);
  fh::GameObject* road = map->findChild("map/road");
  fh::GameObject* gate = map->findChild("map/gate");
  ASSERT_NE(road, nullptr);
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(driver->contralObj.get(), road);
  ASSERT_TRUE(driver->door);
  EXPECT_EQ(&driver->door->gameObject(), gate);
  EXPECT_TRUE(driver->door->hasState("door_open"));

  const fh::Vec3 r = road->transform().position();
  const fh::Vec3 g = gate->transform().position();
  world_->step();
  // Shut: the gate stops a walker at the lane, and the lane's near end is a hole.
  fh::Collider* ahead = firstHit({r.x, 1, g.z - 1.5f}, {0, 0, 1}, 3);
  ASSERT_NE(ahead, nullptr);
  EXPECT_EQ(ahead->gameObject().name(), "panel");
  EXPECT_EQ(firstHit({r.x, 0.5f, g.z + 1}, {0, -1, 0}, 3), nullptr);

  // A hero standing on the plate: 90 degrees at 0.5 a physics step (50 a second) take 3.6 s.
  fh::Ref<fh::GameObject> hero = world_->create("hero");
  hero->setTag("Hero");
  hero->addComponent<fh::CharacterController>();
  hero->transform().setPosition(driver->transform().position() + fh::Vec3{0, 1, 0});
  world_->runFor(3.0f);
  EXPECT_FALSE(driver->isMoveEnd);
  world_->runFor(2.0f);
  EXPECT_TRUE(driver->isMoveEnd);
  EXPECT_NEAR(road->transform().localEulerAngles().y, 0, 1e-3f);
  fh::GameObject::destroy(hero);
  world_->runFor(1.5f);  // the gate swings open

  // Open: the way along the lane is clear up to the exit door, and the road carries a walker from
  // the near floor to the far floor.
  fh::Collider* along = firstHit({r.x, 1, g.z - 1.5f}, {0, 0, 1}, 30, false);
  ASSERT_NE(along, nullptr);
  EXPECT_EQ(along->gameObject().name(), "leaf");
  for (float z = g.z + 0.5f; z < r.z + 3; z += 1) {
    SCOPED_TRACE(z);
    fh::Collider* below = firstHit({r.x, 0.5f, z}, {0, -1, 0}, 3);
    ASSERT_NE(below, nullptr);
    EXPECT_EQ(below->gameObject().name(), "road");
  }
}

}  // namespace
