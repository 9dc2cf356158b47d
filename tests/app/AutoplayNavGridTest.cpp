// The bot's map grid, read from colliders: walls, pits and the teleport.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/autoplay/NavGrid.h"
#include "engine/physics/collider.h"
#include "support/harness.h"

using fh::Vec3;
using fh::app::NavGrid;

namespace {

// A 10 x 10 room: a floor from (0, 0) to (10, 10), closed by walls, and what the test adds.
class NavGridTest : public ::testing::Test {
protected:
  fh::test::TestWorld world;
  fh::Ref<fh::GameObject> map;

  void SetUp() override {
    map = world.instantiateJson(R"({"name": "map", "children": [
      {"name": "floor", "tag": "Floor", "transform": {"position": [5, -0.5, 5]},
       "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]}]})");
    box("north", {5, 1.3f, 10.5f}, {11, 2.6f, 1});
    box("south", {5, 1.3f, -0.5f}, {11, 2.6f, 1});
    box("west", {-0.5f, 1.3f, 5}, {1, 2.6f, 11});
    box("east", {10.5f, 1.3f, 5}, {1, 2.6f, 11});
  }

  void box(const char* name, Vec3 at, Vec3 size, const char* tag = "Wall") {
    auto o = world.create(name, map.get());
    o->setTag(tag);
    o->transform().setPosition(at);
    o->addComponent<fh::BoxCollider>()->size = size;
  }

  NavGrid build() {
    world.step();  // colliders join the world
    NavGrid grid;
    EXPECT_TRUE(grid.build(*map, 0.5f));
    return grid;
  }
};

float length(const std::vector<Vec3>& path, Vec3 from) {
  float sum = 0;
  for (const Vec3& p : path) {
    sum += std::sqrt((p.x - from.x) * (p.x - from.x) + (p.z - from.z) * (p.z - from.z));
    from = p;
  }
  return sum;
}

}  // namespace

TEST_F(NavGridTest, AnOpenRoomIsCrossedInOneStraightLine) {
  NavGrid grid = build();
  auto path = grid.findPath({2, 0, 2}, {8, 0, 8});
  ASSERT_TRUE(path);
  ASSERT_EQ(path->size(), 1u);
  EXPECT_FLOAT_EQ(path->back().x, 8);
  EXPECT_FLOAT_EQ(path->back().z, 8);
  EXPECT_FALSE(grid.walkable({0.2f, 0, 5})) << "a body cannot stand against the wall";
}

TEST_F(NavGridTest, APathGoesRoundAWallThroughItsGap) {
  // A wall across the room with a 2 m gap at the east end.
  box("across", {4, 1.3f, 5}, {8, 2.6f, 0.4f});
  NavGrid grid = build();
  EXPECT_FALSE(grid.walkable({4, 0, 5}));
  auto path = grid.findPath({2, 0, 2}, {2, 0, 8});
  ASSERT_TRUE(path);
  EXPECT_GT(length(*path, {2, 0, 2}), 12.0f) << "the way leads round the wall's end";
  for (const Vec3& p : *path) EXPECT_TRUE(grid.walkable(p));
  Vec3 at{2, 0, 2};
  for (const Vec3& p : *path) {
    EXPECT_TRUE(grid.clearLine(at, p)) << "each leg stays clear of the wall";
    at = p;
  }
}

TEST_F(NavGridTest, AnyUntaggedSolidBlocksButTheTeleportDoesNot) {
  box("edge", {5, 1.3f, 5}, {10, 2.6f, 0.4f}, "");  // a closed barrier, no tag
  box("TP", {8, 1.5f, 8}, {2, 3, 1}, "TP");
  NavGrid grid = build();
  EXPECT_FALSE(grid.findPath({2, 0, 2}, {2, 0, 8})) << "nothing leads across the barrier";
  EXPECT_TRUE(grid.walkable({8, 0, 8})) << "the teleport is a goal, not a wall";
}

// The bot rebuilds its grid once a door has opened: what was walled off is reached then, and a
// room closed since is not, on the same grid.
TEST_F(NavGridTest, ARebuiltGridKnowsWhichRoomsAreJoinedNow) {
  box("door", {5, 1.3f, 5}, {10, 2.6f, 0.4f});
  NavGrid grid = build();
  EXPECT_FALSE(grid.findPath({2, 0, 2}, {8, 0, 8})) << "the door is shut";
  EXPECT_TRUE(grid.findPath({2, 0, 2}, {8, 0, 2})) << "within one room";
  EXPECT_TRUE(grid.findPath({2, 0, 8}, {8, 0, 8})) << "within the other";

  fh::GameObject::destroy(map->findChild("door"));
  world.step();
  ASSERT_TRUE(grid.build(*map, 0.5f));
  auto path = grid.findPath({2, 0, 2}, {8, 0, 8});
  ASSERT_TRUE(path) << "the door has opened";
  EXPECT_EQ(path->size(), 1u);

  box("wall", {5, 1.3f, 5}, {0.4f, 2.6f, 10});
  world.step();
  ASSERT_TRUE(grid.build(*map, 0.5f));
  EXPECT_FALSE(grid.findPath({2, 0, 2}, {8, 0, 8})) << "a wall from north to south";
  EXPECT_TRUE(grid.findPath({2, 0, 2}, {2, 0, 8}));
}

TEST_F(NavGridTest, CellsWithoutFloorAreNotWalkable) {
  // A second floor beyond the east wall, with a 2 m pit between them.
  box("floor2", {17, -0.5f, 5}, {8, 1, 10}, "Floor");
  NavGrid grid = build();
  EXPECT_FALSE(grid.walkable({12.2f, 0, 5}));
  EXPECT_TRUE(grid.walkable({13.7f, 0, 5}));
}

TEST_F(NavGridTest, HazardCostsBendThePathAroundThem) {
  NavGrid grid = build();
  grid.addCost({5, 0, 5}, 1.5f, 20.0f);
  auto path = grid.findPath({5, 0, 1.5f}, {5, 0, 8.5f});
  ASSERT_TRUE(path);
  for (const Vec3& p : *path)
    EXPECT_GT(std::hypot(p.x - 5, p.z - 5), 1.0f) << "no corner inside the hazard";
  grid.clearCosts();
  auto straight = grid.findPath({5, 0, 1.5f}, {5, 0, 8.5f});
  ASSERT_TRUE(straight);
  EXPECT_EQ(straight->size(), 1u);
}

// Positions at 1e38, infinite or NaN lie on no cell: nothing is walkable there, no path leads
// there, and nothing is converted to a cell number out of range.
TEST_F(NavGridTest, PointsBeyondEveryGridAreNeitherWalkableNorReached) {
  NavGrid grid = build();
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  for (Vec3 far : {Vec3{1e38f, 0, 1e38f}, Vec3{-1e38f, 0, 5}, Vec3{inf, 0, 5}, Vec3{5, 0, -inf}, Vec3{nan, 0, 5},
                   Vec3{5, 0, nan}}) {
    SCOPED_TRACE(testing::Message() << far.x << "," << far.z);
    EXPECT_FALSE(grid.walkable(far));
    EXPECT_FALSE(grid.nearestWalkable(far, 3));
    EXPECT_FALSE(grid.findPath({2, 0, 2}, far));
    EXPECT_FALSE(grid.findPath(far, {2, 0, 2}));
    EXPECT_FALSE(grid.clearLine({2, 0, 2}, far));
    grid.addCost(far, 1.0f, 5.0f);  // ignored
  }
  EXPECT_TRUE(grid.findPath({2, 0, 2}, {8, 0, 8}));
}
