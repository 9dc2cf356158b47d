#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/physics.h"
#include "physics_fixture.h"

namespace fh::test {
namespace {

// Ways of taking a collider out; each must act at once, before the end of the frame.
enum class Removal { DisableComponent, DestroyComponent, DestroyObject, DeactivateObject, DestroyParent };

const char* removalName(Removal r) {
  switch (r) {
    case Removal::DisableComponent: return "DisableComponent";
    case Removal::DestroyComponent: return "DestroyComponent";
    case Removal::DestroyObject: return "DestroyObject";
    case Removal::DeactivateObject: return "DeactivateObject";
    case Removal::DestroyParent: return "DestroyParent";
  }
  return "?";
}

void takeOut(Collider& c, Removal r) {
  switch (r) {
    case Removal::DisableComponent: c.setEnabled(false); break;
    case Removal::DestroyComponent: Component::destroy(&c); break;
    case Removal::DestroyObject: GameObject::destroy(&c.gameObject()); break;
    case Removal::DeactivateObject: c.gameObject().setActive(false); break;
    case Removal::DestroyParent: GameObject::destroy(c.gameObject().parent()); break;
  }
}

class ColliderRemovalTest : public ::testing::TestWithParam<Removal> {
protected:
  TestWorld world{1.0f / 50.0f};
};

TEST_P(ColliderRemovalTest, RemovedWallStopsBlockingAtOnce) {
  GameObject* holder = world.create("holder").get();
  GameObject* wall = makeBox(world, "wall", {2, 1, 0}, {1, 4, 20}, "Wall", false, holder);
  CharacterController* hero = makeController(world, "hero", {0, 0, 0});
  world.step();
  ASSERT_TRUE(Physics::instance().raycast({0, 1, 0}, {1, 0, 0}, 10));

  takeOut(*wall->getComponent<BoxCollider>(), GetParam());
  EXPECT_FALSE(Physics::instance().raycast({0, 1, 0}, {1, 0, 0}, 10));
  EXPECT_TRUE(Physics::instance().overlapSphere({2, 1, 0}, 0.5f).empty());
  hero->move({4, 0, 0});
  EXPECT_NEAR(hero->transform().position().x, 4, 1e-4);
}

TEST_P(ColliderRemovalTest, RemovedWallStopsBlockingBetweenTwoMovesOfOneFrame) {
  // A fall step, then the wall goes, then a walk step that stays near where the fall looked.
  makeBox(world, "floor", {0, -0.5f, 0}, {20, 1, 20}, "Floor");
  GameObject* holder = world.create("holder").get();
  GameObject* wall = makeBox(world, "wall", {1.1f, 1, 0}, {1, 4, 20}, "Wall", false, holder);  // face at x = 0.6
  CharacterController* hero = makeController(world, "hero", {0, 0, 0});
  world.step();
  hero->move({0, -10, 0});
  takeOut(*wall->getComponent<BoxCollider>(), GetParam());
  hero->move({0.3f, 0, 0});
  EXPECT_NEAR(hero->transform().position().x, 0.3f, 1e-4);
}

TEST_P(ColliderRemovalTest, RemovedTriggerEndsItsContactsWithAnExit) {
  GameObject* holder = world.create("holder").get();
  GameObject* trap = makeBox(world, "trap", {0, 0.5f, 0}, {3, 1, 3}, "Untagged", true, holder);
  auto* trapLog = trap->addComponent<ContactLog>();
  std::vector<ContactLog::Entry> trapSeen;  // the trap's log may go with its object
  trapLog->sink = &trapSeen;
  CharacterController* hero = makeController(world, "hero", {0, 0, 0});
  auto* heroLog = hero->gameObject().addComponent<ContactLog>();
  world.step(5);
  ASSERT_EQ(heroLog->count("stay"), 5);

  takeOut(*trap->getComponent<BoxCollider>(), GetParam());
  world.step(5);  // includes the end of the frame in which it was taken out
  EXPECT_EQ(heroLog->count("stay"), 5) << "no stay after it was taken out";
  EXPECT_EQ(heroLog->count("exit"), 1);
  EXPECT_EQ(std::count_if(trapSeen.begin(), trapSeen.end(), [](auto& e) { return e.kind == "exit"; }), 1);
  EXPECT_EQ(heroLog->count("enter"), 1);
}

TEST_P(ColliderRemovalTest, DeadCharacterStopsBlockingAndBeingHit) {
  CharacterController* hero = makeController(world, "hero", {0, 0, 0});
  GameObject* holder = world.create("holder").get();
  GameObject* enemy = world.create("enemy", holder).get();
  enemy->setTag("Enemy");
  enemy->transform().setPosition({3, 0, 0});
  auto* enemyController = enemy->addComponent<CharacterController>();
  enemyController->center = {0, 1, 0};
  GameObject* spikes = makeBox(world, "spikes", {3, 0.5f, 0}, {2, 1, 2}, "Untagged", true);
  auto* spikesLog = spikes->addComponent<ContactLog>();
  world.step();
  ASSERT_EQ(spikesLog->count("enter"), 1);

  takeOut(*enemyController, GetParam());
  hero->move({5, 0, 0});
  EXPECT_NEAR(hero->transform().position().x, 5, 1e-4);
  world.step(2);
  EXPECT_EQ(spikesLog->count("exit"), 1);
}

INSTANTIATE_TEST_SUITE_P(ColliderTakenOut, ColliderRemovalTest,
                         ::testing::Values(Removal::DisableComponent, Removal::DestroyComponent, Removal::DestroyObject,
                                           Removal::DeactivateObject, Removal::DestroyParent),
                         [](const auto& info) { return std::string(removalName(info.param)); });

class ColliderTest : public ::testing::Test {
protected:
  TestWorld world{1.0f / 50.0f};
};

TEST_F(ColliderTest, DisabledFromTheStartNeitherBlocksNorTriggers) {
  GameObject* wall = makeBox(world, "wall", {2, 1, 0}, {1, 4, 20});
  wall->getComponent<BoxCollider>()->setEnabled(false);
  GameObject* trap = makeBox(world, "trap", {0, 0.5f, 0}, {3, 1, 3}, "Untagged", true);
  trap->getComponent<BoxCollider>()->setEnabled(false);
  auto* trapLog = trap->addComponent<ContactLog>();
  CharacterController* hero = makeController(world, "hero", {0, 0, 0});
  world.step(3);
  hero->move({4, 0, 0});
  EXPECT_NEAR(hero->transform().position().x, 4, 1e-4);
  EXPECT_TRUE(trapLog->entries.empty());

  // Switched back on, the trigger reports again.
  hero->move({-4, 0, 0});
  trap->getComponent<BoxCollider>()->setEnabled(true);
  world.step();
  EXPECT_EQ(trapLog->count("enter"), 1);
}

TEST_F(ColliderTest, AnimatedDoorTakesItsColliderAlong) {
  // The door's collider sits on a child part; the animation moves the door object.
  GameObject* door = world.create("door").get();
  door->transform().setPosition({0, 0, 3});
  makeBox(world, "leaf", {0, 1, 3}, {4, 2, 0.3f}, "Untagged", false, door);
  CharacterController* hero = makeController(world, "hero", {0, 0, 0});
  world.step();
  hero->move({0, 0, 5});
  EXPECT_LT(hero->transform().position().z, 2.5f) << "the closed door blocks";

  // Frames of a door opening: it slides up out of the way.
  for (int i = 1; i <= 10; ++i) {
    door->transform().setPosition({0, 0.4f * static_cast<float>(i), 3});
    world.step();
  }
  hero->move({0, 0, 5});
  EXPECT_GT(hero->transform().position().z, 6.0f) << "the open door no longer blocks";
}

TEST_F(ColliderTest, FollowsScaleRotationAndCenter) {
  GameObject* beam = makeBox(world, "beam", {0, 0, 10}, {4, 1, 1});
  beam->transform().setLocalScale(Vec3{1, 1, 2});
  world.step();
  RaycastHit hit;
  ASSERT_TRUE(Physics::instance().raycast({0, 0, 0}, {0, 0, 1}, 20, &hit));
  EXPECT_NEAR(hit.distance, 9, 1e-3);  // z size 1 scaled to 2
  EXPECT_NEAR(hit.normal.z, -1, 1e-3);
  EXPECT_TRUE(Physics::instance().raycast({1.5f, 0, 0}, {0, 0, 1}, 20));

  beam->transform().setEulerAngles({0, 90, 0});  // long axis now along z
  world.step();
  ASSERT_TRUE(Physics::instance().raycast({0, 0, 0}, {0, 0, 1}, 20, &hit));
  EXPECT_NEAR(hit.distance, 8, 1e-3);
  EXPECT_FALSE(Physics::instance().raycast({1.5f, 0, 0}, {0, 0, 1}, 20));

  beam->getComponent<BoxCollider>()->center = {0, 3, 0};
  world.step();
  EXPECT_FALSE(Physics::instance().raycast({0, 0, 0}, {0, 0, 1}, 20));
  EXPECT_TRUE(Physics::instance().raycast({0, 3, 0}, {0, 0, 1}, 20));
}

TEST_F(ColliderTest, TemplateFieldsAreApplied) {
  auto obj = world.instantiateJson(R"({
    "name": "gate", "tag": "Wall", "transform": {"position": [0, 0, 5]},
    "components": [
      {"type": "BoxCollider", "size": [2, 2, 2], "center": [0, 1, 0]},
      {"type": "SphereCollider", "radius": 1.5, "isTrigger": true, "enabled": false},
      {"type": "CapsuleCollider", "radius": 0.25, "height": 4, "direction": 0, "center": [0, 5, 0]},
      {"type": "Rigidbody", "isKinematic": true}
    ]})");
  ASSERT_TRUE(obj);
  EXPECT_FALSE(world.log().contains("unknown field"));
  world.step();
  RaycastHit hit;
  ASSERT_TRUE(Physics::instance().raycast({0, 1.5f, 0}, {0, 0, 1}, 20, &hit));
  EXPECT_NEAR(hit.distance, 4, 1e-3);
  EXPECT_EQ(hit.collider->gameObject().tag(), "Wall");
  EXPECT_FALSE(Physics::instance().raycast({0, -0.5f, 0}, {0, 0, 1}, 20));
  // The capsule lies along x at height 5: 4 long, so it reaches x = 1.9 but not 2.1.
  EXPECT_TRUE(Physics::instance().raycast({1.9f, 10, 5}, {0, -1, 0}, 20));
  EXPECT_FALSE(Physics::instance().raycast({2.1f, 10, 5}, {0, -1, 0}, 20));
  auto* sphere = obj->getComponent<SphereCollider>();
  EXPECT_FALSE(sphere->enabled());
  EXPECT_EQ(sphere->readField("enabled"), Value(false));
  EXPECT_EQ(sphere->readField("radius"), Value(1.5f));

  // The rigid body marker can be removed like any component.
  Component::destroy(obj->getComponent<Rigidbody>());
  world.step();
  EXPECT_EQ(obj->getComponent<Rigidbody>(), nullptr);
  EXPECT_NE(obj->getComponent<BoxCollider>(), nullptr);
}

TEST_F(ColliderTest, RaycastSkipsTriggersUnlessAsked) {
  makeBox(world, "zone", {0, 0, 3}, {2, 2, 1}, "Untagged", true);
  makeBox(world, "wall", {0, 0, 6}, {2, 2, 1}, "Wall");
  RaycastHit hit;
  ASSERT_TRUE(Physics::instance().raycast({0, 0, 0}, {0, 0, 1}, 20, &hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "wall");
  ASSERT_TRUE(Physics::instance().raycast({0, 0, 0}, {0, 0, 1}, 20, &hit, true));
  EXPECT_EQ(hit.collider->gameObject().name(), "zone");
  EXPECT_NEAR(hit.point.z, 2.5f, 1e-3);
  EXPECT_FALSE(Physics::instance().raycast({0, 0, 0}, {0, 0, 1}, 2));
  EXPECT_FALSE(Physics::instance().raycast({0, 0, 0}, {0, 0, 0}, 20));
}

TEST_F(ColliderTest, RaycastFindsTheNearestColliderAndNotTheOneItStartsIn) {
  makeBox(world, "room", {0, 0, 0}, {4, 4, 4});  // the ray starts inside
  makeBox(world, "far", {0, 0, 9}, {2, 5, 1});
  makeBox(world, "near", {0, 0, 6}, {2, 5, 1});
  makeController(world, "hero", {0, -0.5f, 3});
  RaycastHit hit;
  ASSERT_TRUE(Physics::instance().raycast({0, 0, 0}, {0, 0, 1}, 20, &hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "hero");
  ASSERT_TRUE(Physics::instance().raycast({0, 1.8f, 0}, {0, 0, 1}, 20, &hit)) << "over the hero's head";
  EXPECT_EQ(hit.collider->gameObject().name(), "near");
  EXPECT_NEAR(hit.distance, 5.5f, 1e-3);
  EXPECT_NEAR(hit.point.z, 5.5f, 1e-3);
  EXPECT_NEAR(hit.normal.z, -1, 1e-3);
}

TEST_F(ColliderTest, OverlapSphereReturnsEachColliderOnce) {
  makeBox(world, "a", {1, 0, 0}, {1, 1, 1});
  makeBox(world, "b", {-1, 0, 0}, {1, 1, 1}, "Untagged", true);
  makeBox(world, "far", {5, 0, 0}, {1, 1, 1});
  makeController(world, "hero", {0, 0, 1});
  auto names = [](const std::vector<Collider*>& list) {
    std::vector<std::string> out;
    for (Collider* c : list) out.push_back(c->gameObject().name());
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(names(Physics::instance().overlapSphere({0, 0, 0}, 1.0f)), (std::vector<std::string>{"a", "b", "hero"}));
  EXPECT_EQ(names(Physics::instance().overlapSphere({0, 0, 0}, 1.0f, false)), (std::vector<std::string>{"a", "hero"}));
  EXPECT_TRUE(Physics::instance().overlapSphere({0, 0, -5}, 1.0f).empty());
}

}  // namespace
}  // namespace fh::test
