#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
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

// A pile of triggers, characters and a rock, spread over cells on both sides of the origin with
// a trigger too big for the cells under them: in each step every pair that overlaps (at least
// one a trigger) reports a stay to both sides, and no other pair does, as worked out shape by
// shape. Then the pile is shaken and it holds again.
TEST_F(TriggerTest, APileReportsEveryOverlapAndNoOther) {
  struct Body {
    GameObject* obj;
    enum Kind { Ball, Character, Rock, Room } kind;
    float radius;  // ball
    Vec3 size;     // rock, room
  };
  std::vector<Body> bodies;
  auto tagOf = [](size_t i) { return "b" + std::to_string(i); };
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> across(-3, 3), up(-1.2f, 2.5f), radius(0.2f, 0.8f);
  for (int i = 0; i < 90; ++i) {
    GameObject* o = world.create("ball").get();
    auto* c = o->addComponent<SphereCollider>();
    c->radius = radius(rng);
    c->isTrigger = true;
    bodies.push_back({o, Body::Ball, c->radius, {}});
  }
  for (int i = 0; i < 14; ++i) bodies.push_back({&makeController(world, "enemy", {})->gameObject(), Body::Character, 0, {}});
  bodies.push_back({makeBox(world, "rock", {}, {1, 1, 1}), Body::Rock, 0, {1, 1, 1}});
  bodies.push_back({makeBox(world, "room", {}, {30, 1, 30}, "Untagged", true), Body::Room, 0, {30, 1, 30}});
  for (size_t i = 0; i < bodies.size(); ++i) {
    bodies[i].obj->setTag(tagOf(i));
    bodies[i].obj->addComponent<ContactLog>();
  }

  // Gap between two bodies (negative: they overlap), from their own shapes.
  auto pointToBox = [](Vec3 p, Vec3 mn, Vec3 mx) {
    const Vec3 q{std::clamp(p.x, mn.x, mx.x), std::clamp(p.y, mn.y, mx.y), std::clamp(p.z, mn.z, mx.z)};
    return (p - q).length();
  };
  auto intervalGap = [](float a0, float a1, float b0, float b1) { return std::max({0.0f, b0 - a1, a0 - b1}); };
  auto gap = [&](const Body& a, const Body& b) -> float {
    const Vec3 pa = a.obj->transform().position(), pb = b.obj->transform().position();
    // Characters: radius 0.5 round the segment from 0.5 to 1.5 above their feet.
    auto segmentToPoint = [](Vec3 feet, Vec3 p) {
      const Vec3 q{feet.x, std::clamp(p.y, feet.y + 0.5f, feet.y + 1.5f), feet.z};
      return (p - q).length();
    };
    auto segmentToBox = [&](Vec3 feet, Vec3 mn, Vec3 mx) {
      const float dx = intervalGap(feet.x, feet.x, mn.x, mx.x), dz = intervalGap(feet.z, feet.z, mn.z, mx.z);
      const float dy = intervalGap(feet.y + 0.5f, feet.y + 1.5f, mn.y, mx.y);
      return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    auto boxMin = [](const Body& x) { return x.obj->transform().position() - x.size * 0.5f; };
    auto boxMax = [](const Body& x) { return x.obj->transform().position() + x.size * 0.5f; };
    if (a.kind == Body::Ball && b.kind == Body::Ball) return (pa - pb).length() - a.radius - b.radius;
    if (a.kind == Body::Ball && b.kind == Body::Character) return segmentToPoint(pb, pa) - a.radius - 0.5f;
    if (a.kind == Body::Ball) return pointToBox(pa, boxMin(b), boxMax(b)) - a.radius;
    if (a.kind == Body::Character) return segmentToBox(pa, boxMin(b), boxMax(b)) - 0.5f;
    // The rock and the room: boxes square to the axes.
    const Vec3 amn = boxMin(a), amx = boxMax(a), bmn = boxMin(b), bmx = boxMax(b);
    const float dx = intervalGap(amn.x, amx.x, bmn.x, bmx.x), dy = intervalGap(amn.y, amx.y, bmn.y, bmx.y),
                dz = intervalGap(amn.z, amx.z, bmn.z, bmx.z);
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    return d > 0 ? d : -1.0f;
  };

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    for (Body& b : bodies) {
      Vec3 p{across(rng), up(rng), across(rng)};
      if (b.kind == Body::Room) p = {0, -1.5f, 0};  // its top at -1: the lowest of the pile dip in
      b.obj->transform().setPosition(p);
    }
    world.step();  // (a trigger that jumped is swept along its jump in this step)
    for (Body& b : bodies) b.obj->getComponent<ContactLog>()->entries.clear();
    world.step();

    int overlaps = 0;
    for (size_t i = 0; i < bodies.size(); ++i) {
      std::map<std::string, int> stays;
      for (const auto& e : bodies[i].obj->getComponent<ContactLog>()->entries)
        if (e.kind == "stay") ++stays[e.otherTag];
      for (size_t j = 0; j < bodies.size(); ++j) {
        if (i == j) continue;
        const bool inOrder = bodies[i].kind <= bodies[j].kind;  // the gap takes the kinds in order
        const Body& a = inOrder ? bodies[i] : bodies[j];
        const Body& b = inOrder ? bodies[j] : bodies[i];
        const bool triggerPair = a.kind == Body::Ball || b.kind == Body::Ball || b.kind == Body::Room;
        const float g = gap(a, b);
        if (std::fabs(g) < 1e-3f) continue;  // too close to exact touching to tell
        const int expected = triggerPair && g < 0 ? 1 : 0;
        overlaps += expected;
        EXPECT_EQ(stays[tagOf(j)], expected) << tagOf(i) << " and " << tagOf(j) << ", gap " << g;
      }
    }
    EXPECT_GT(overlaps, 200) << "the pile is dense";
  }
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
