#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "physics_fixture.h"

namespace fh::test {
namespace {

// Standing in a trigger for one second gives 50 stays whatever the frame rate.
class TriggerStayTest : public ::testing::TestWithParam<float> {};

TEST_P(TriggerStayTest, StandingOneSecondGivesFiftyStays) {
  TestWorld world(GetParam());
  GameObject* plate = makeBox(world, "plate", {0, 0.5f, 0}, {3, 1, 3}, "Untagged", true);
  auto* plateLog = plate->addComponent<ContactLog>();
  CharacterController* hero = makeController(world, "hero", {0, 0, 0});
  auto* heroLog = hero->gameObject().addComponent<ContactLog>();

  world.runFor(1.0f);
  for (ContactLog* log : {plateLog, heroLog}) {
    EXPECT_EQ(log->count("enter"), 1);
    EXPECT_EQ(log->count("stay"), 50);
    EXPECT_EQ(log->count("exit"), 0);
  }
  ASSERT_FALSE(plateLog->entries.empty());
  EXPECT_EQ(plateLog->entries.front().kind, "enter");
  EXPECT_EQ(plateLog->entries.front().otherTag, "Hero");

  hero->move({5, 0, 0});
  world.runFor(0.1f);
  for (ContactLog* log : {plateLog, heroLog}) {
    EXPECT_EQ(log->count("enter"), 1);
    EXPECT_EQ(log->count("stay"), 50);
    EXPECT_EQ(log->count("exit"), 1);
  }
  EXPECT_EQ(plateLog->entries.back().otherTag, "Hero");

  // Stepping back on starts a new contact.
  hero->move({-5, 0, 0});
  world.runFor(0.1f);
  EXPECT_EQ(plateLog->count("enter"), 2);
}

INSTANTIATE_TEST_SUITE_P(TriggerFrameRates, TriggerStayTest, ::testing::Values(1.0f / 50, 1.0f / 60, 1.0f / 30, 1.0f / 10));

class TriggerTest : public ::testing::Test {
protected:
  TestWorld world{1.0f / 50.0f};
};

TEST_F(TriggerTest, FastTriggerDoesNotTunnelThroughThinWall) {
  makeBox(world, "wall", {0, 0, 5}, {4, 4, 0.5f}, "Wall");  // z 4.75 .. 5.25
  GameObject* arrow = makeBox(world, "arrow", {0, 0, 0.5f}, {0.2f, 0.2f, 0.2f}, "Untagged", true);
  auto* log = arrow->addComponent<ContactLog>();
  world.step();
  // One unit per step: the arrow is at z 4.5, then 5.5, never overlapping the wall at a step.
  for (int i = 0; i < 8; ++i) {
    arrow->transform().setPosition(arrow->transform().position() + Vec3{0, 0, 1});
    world.step();
  }
  ASSERT_EQ(log->count("enter"), 1);
  EXPECT_EQ(log->entries[0].otherTag, "Wall");
  EXPECT_EQ(log->count("exit"), 1);
}

TEST_F(TriggerTest, ProjectileDestroyingItselfOnEnterGetsNothingMore) {
  makeBox(world, "wall", {0, 0, 3}, {4, 4, 1}, "Wall");
  makeBox(world, "enemy", {0, 0, 3.2f}, {1, 1, 1}, "Enemy");
  GameObject* arrow = makeBox(world, "arrow", {0, 0, 0}, {0.2f, 0.2f, 0.2f}, "Untagged", true);
  auto* log = arrow->addComponent<ContactLog>();
  std::vector<ContactLog::Entry> seen;
  log->sink = &seen;
  log->whenEntered = [&](Collider&) { GameObject::destroy(arrow); };
  world.step();
  arrow->transform().setPosition({0, 0, 3});
  world.step(3);
  auto count = [&](const char* kind) { return std::count_if(seen.begin(), seen.end(), [&](auto& e) { return e.kind == kind; }); };
  EXPECT_EQ(count("enter"), 1) << "destroyed on the first contact, it must not report the second";
  EXPECT_EQ(count("stay"), 0);
  EXPECT_EQ(count("exit"), 1) << "its contact ends when it is torn down";
}

TEST_F(TriggerTest, StaticSolidInsideTriggerCounts) {
  GameObject* zone = makeBox(world, "zone", {0, 0, 0}, {4, 4, 4}, "Untagged", true);
  auto* log = zone->addComponent<ContactLog>();
  makeBox(world, "rock", {1, 0, 0}, {1, 1, 1}, "Wall");
  world.step(3);
  EXPECT_EQ(log->count("enter"), 1);
  EXPECT_EQ(log->count("stay"), 3);
}

TEST_F(TriggerTest, MeetsCollidersInTheOrderTheyEnteredTheWorld) {
  // Created right to left, in a row the zone covers; it meets them in that order.
  for (int i = 0; i < 5; ++i) makeBox(world, "rock", {2.0f - static_cast<float>(i), 0, 0}, {0.5f, 0.5f, 0.5f}, "r" + std::to_string(i));
  GameObject* zone = makeBox(world, "zone", {0, 0, 0}, {6, 1, 1}, "Untagged", true);
  auto* log = zone->addComponent<ContactLog>();
  world.step();
  std::vector<std::string> entered;
  for (auto& e : log->entries)
    if (e.kind == "enter") entered.push_back(e.otherTag);
  EXPECT_EQ(entered, (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4"}));
}

TEST_F(TriggerTest, CollidersOutsideAreNotReported) {
  GameObject* zone = makeBox(world, "zone", {0, 0, 0}, {2, 2, 2}, "Untagged", true);
  auto* log = zone->addComponent<ContactLog>();
  makeBox(world, "near", {1.6f, 0, 0}, {1, 1, 1});  // 0.1 apart
  makeController(world, "hero", {0, 1.05f, 0});     // capsule bottom 0.05 above the top
  world.step(3);
  EXPECT_TRUE(log->entries.empty());
}

TEST_F(TriggerTest, CallbackSwitchingItsTriggerOffEndsTheContact) {
  // The powder keg: the first stay switches its collider off; no notification follows.
  GameObject* keg = makeBox(world, "keg", {0, 0.5f, 0}, {2, 1, 2}, "Untagged", true);
  struct Keg : ContactLog {
    void onTriggerStay(Collider& o) override {
      ContactLog::onTriggerStay(o);
      gameObject().getComponent<BoxCollider>()->setEnabled(false);
    }
  };
  auto* kegLog = keg->addComponent<Keg>();
  CharacterController* hero = makeController(world, "hero", {0, 0, 0});
  auto* heroLog = hero->gameObject().addComponent<ContactLog>();
  world.step(10);
  EXPECT_EQ(kegLog->count("stay"), 1);
  EXPECT_EQ(kegLog->count("exit"), 1);
  EXPECT_EQ(heroLog->count("exit"), 1);
  EXPECT_LE(heroLog->count("stay"), 1);
}

}  // namespace
}  // namespace fh::test
