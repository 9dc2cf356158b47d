/*
 * Checks that colliders count in moves, rays, overlap queries and trigger contacts exactly while
 * they are in force, and with their current place and shape. The removal tests run once per way of
 * taking a collider out: takeOut() applies it after a world step has made the collider known, and
 * the queries follow without another step. The remaining tests cover colliders that are switched,
 * moved, scaled or read from a template, and what rays and overlap queries return. For rays into a
 * crowd, the expected hits come from two separate ray functions written here, so an error in the
 * engine cannot hide in the expectation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/physics/physics.h"
#include "physics_fixture.h"

namespace fh::test {
namespace {

// Ways of taking a collider out; each must act at once, before the end of the frame.
enum class Removal { DisableComponent, DestroyComponent, DestroyObject, DeactivateObject, DestroyParent };

// The text becomes the suffix of the parameterized tests' names, so it has to be unique and made
// of letters, digits or underscores. The switch has no default, which lets a compiler warn when an
// enumerator is added without a name.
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

// Applies the removal at the level the parameter names: component, object or parent. DestroyParent
// needs an object that has a parent, which is why the tests hang theirs under a holder. After a
// destroying case the caller should not use the collider again.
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
  // Proves that the wall was there to be hit; without it, the misses below could pass for a wall
  // that never took part.
  ASSERT_TRUE(Physics::instance().raycast({0, 1, 0}, {1, 0, 0}, 10));

  // No step follows before the queries, so what is tested is the removal itself and not the
  // clean-up at the end of a frame.
  takeOut(*wall->getComponent<BoxCollider>(), GetParam());
  EXPECT_FALSE(Physics::instance().raycast({0, 1, 0}, {1, 0, 0}, 10));
  EXPECT_TRUE(Physics::instance().overlapSphere({2, 1, 0}, 0.5f).empty());
  // The wall fills x from 1.5 to 2.5, so reaching x = 4 means going right through where it stood.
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
  // The capsule's side is 0.1 from the wall's face, so a wall still in force would stop this step
  // near x = 0.1. Anything the fall remembered about its surroundings must not bring the wall
  // back.
  hero->move({0.3f, 0, 0});
  EXPECT_NEAR(hero->transform().position().x, 0.3f, 1e-4);
}

TEST_P(ColliderRemovalTest, RemovedTriggerEndsItsContactsWithAnExit) {
  GameObject* holder = world.create("holder").get();
  GameObject* trap = makeBox(world, "trap", {0, 0.5f, 0}, {3, 1, 3}, "Untagged", true, holder);
  auto* trapLog = trap->addComponent<ContactLog>();
  std::vector<ContactLog::Entry> trapSeen;  // the trap's log may go with its object
  // The entries also go to a vector owned by the test, so the exit can be counted after the log
  // component is gone. It is set before the first step so that no entry is missed.
  trapLog->sink = &trapSeen;
  CharacterController* hero = makeController(world, "hero", {0, 0, 0});
  auto* heroLog = hero->gameObject().addComponent<ContactLog>();
  world.step(5);
  // Five stays after five steps: the step that brings the enter already brings a stay as well.
  ASSERT_EQ(heroLog->count("stay"), 5);

  takeOut(*trap->getComponent<BoxCollider>(), GetParam());
  world.step(5);  // includes the end of the frame in which it was taken out
  EXPECT_EQ(heroLog->count("stay"), 5) << "no stay after it was taken out";
  // Exactly one exit, although the steps cover both the removal and the end of its frame, either
  // of which could report it.
  EXPECT_EQ(heroLog->count("exit"), 1);
  EXPECT_EQ(std::count_if(trapSeen.begin(), trapSeen.end(), [](auto& e) { return e.kind == "exit"; }), 1);
  // Still the one from the start: ending the contact must not begin a new one.
  EXPECT_EQ(heroLog->count("enter"), 1);
}

TEST_P(ColliderRemovalTest, DeadCharacterStopsBlockingAndBeingHit) {
  CharacterController* hero = makeController(world, "hero", {0, 0, 0});
  GameObject* holder = world.create("holder").get();
  // Put together by hand instead of with makeController, because the character needs the holder as
  // its parent for DestroyParent.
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
  // Ends at x = 5, beyond the spikes, which reach from x = 2 to 4. The hero itself is thus not
  // touching them at the next step, and the single exit counted below belongs to the enemy.
  hero->move({5, 0, 0});
  EXPECT_NEAR(hero->transform().position().x, 5, 1e-4);
  world.step(2);
  EXPECT_EQ(spikesLog->count("exit"), 1);
}

// Runs each test of the suite once per listed value. A new way of removal has to be added here as
// well as to both switches above.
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
  // Switched off before the first step, so the collider was never in force during one.
  wall->getComponent<BoxCollider>()->setEnabled(false);
  GameObject* trap = makeBox(world, "trap", {0, 0.5f, 0}, {3, 1, 3}, "Untagged", true);
  trap->getComponent<BoxCollider>()->setEnabled(false);
  auto* trapLog = trap->addComponent<ContactLog>();
  CharacterController* hero = makeController(world, "hero", {0, 0, 0});
  world.step(3);
  // The move passes through the disabled wall and also leaves the trap, whose edge is at x = 1.5.
  // The enter counted at the end therefore comes from a character that walked back in while the
  // trap was still off.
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
  // The leaf is 0.3 thick around z = 3, so its near face is at 2.85 and the hero stops at about z
  // = 2.35.
  makeBox(world, "leaf", {0, 1, 3}, {4, 2, 0.3f}, "Untagged", false, door);
  CharacterController* hero = makeController(world, "hero", {0, 0, 0});
  world.step();
  hero->move({0, 0, 5});
  EXPECT_LT(hero->transform().position().z, 2.5f) << "the closed door blocks";

  // Frames of a door opening: it slides up out of the way.
  for (int i = 1; i <= 10; ++i) {
    // After ten frames the door is at y = 4 and the leaf spans 4 to 6, well above a character 2
    // high.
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
  // The beam is 4 wide, so it reaches x = 2 and covers this ray. After the quarter turn its half
  // width is 1, and the same ray has to miss.
  EXPECT_TRUE(Physics::instance().raycast({1.5f, 0, 0}, {0, 0, 1}, 20));

  beam->transform().setEulerAngles({0, 90, 0});  // long axis now along z
  world.step();
  ASSERT_TRUE(Physics::instance().raycast({0, 0, 0}, {0, 0, 1}, 20, &hit));
  // Half of the length 4 now lies towards the ray: 10 - 2 = 8.
  EXPECT_NEAR(hit.distance, 8, 1e-3);
  EXPECT_FALSE(Physics::instance().raycast({1.5f, 0, 0}, {0, 0, 1}, 20));

  // Moves the shape without touching the transform. The beam then spans y from 2.5 to 3.5, so the
  // ray at y = 0 passes below it.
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
  // A field that the loader did not recognise would leave its default in place, so the log is
  // checked before the shapes are.
  EXPECT_FALSE(world.log().contains("unknown field"));
  world.step();
  RaycastHit hit;
  // The box is 2 high with its centre 1 up, so it spans y from 0 to 2, and its near face is at 5 -
  // 1 = 4.
  ASSERT_TRUE(Physics::instance().raycast({0, 1.5f, 0}, {0, 0, 1}, 20, &hit));
  EXPECT_NEAR(hit.distance, 4, 1e-3);
  EXPECT_EQ(hit.collider->gameObject().tag(), "Wall");
  // Passes below the box but through the sphere's volume, so the miss shows that the sphere is out
  // of play.
  EXPECT_FALSE(Physics::instance().raycast({0, -0.5f, 0}, {0, 0, 1}, 20));
  // The capsule lies along x at height 5: 4 long, so it reaches x = 1.9 but not 2.1.
  EXPECT_TRUE(Physics::instance().raycast({1.9f, 10, 5}, {0, -1, 0}, 20));
  EXPECT_FALSE(Physics::instance().raycast({2.1f, 10, 5}, {0, -1, 0}, 20));
  auto* sphere = obj->getComponent<SphereCollider>();
  EXPECT_FALSE(sphere->enabled());
  // The values are also read back by field name, which has to agree with the component's state.
  EXPECT_EQ(sphere->readField("enabled"), Value(false));
  EXPECT_EQ(sphere->readField("radius"), Value(1.5f));

  // The rigid body marker can be removed like any component.
  Component::destroy(obj->getComponent<Rigidbody>());
  // The component is looked up after a step has carried the destruction through; the other
  // components of the object must still be there.
  world.step();
  EXPECT_EQ(obj->getComponent<Rigidbody>(), nullptr);
  EXPECT_NE(obj->getComponent<BoxCollider>(), nullptr);
}

TEST_F(ColliderTest, RaycastSkipsTriggersUnlessAsked) {
  makeBox(world, "zone", {0, 0, 3}, {2, 2, 1}, "Untagged", true);
  makeBox(world, "wall", {0, 0, 6}, {2, 2, 1}, "Wall");
  RaycastHit hit;
  // The zone's near face is at 2.5 and the wall's at 5.5, so the answer depends on whether
  // triggers count. Left out, that argument means they don't.
  ASSERT_TRUE(Physics::instance().raycast({0, 0, 0}, {0, 0, 1}, 20, &hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "wall");
  ASSERT_TRUE(Physics::instance().raycast({0, 0, 0}, {0, 0, 1}, 20, &hit, true));
  EXPECT_EQ(hit.collider->gameObject().name(), "zone");
  EXPECT_NEAR(hit.point.z, 2.5f, 1e-3);
  EXPECT_FALSE(Physics::instance().raycast({0, 0, 0}, {0, 0, 1}, 2));
  // A zero direction points nowhere, so the result is a miss and not an error.
  EXPECT_FALSE(Physics::instance().raycast({0, 0, 0}, {0, 0, 0}, 20));
}

TEST_F(ColliderTest, RaycastFindsTheNearestColliderAndNotTheOneItStartsIn) {
  makeBox(world, "room", {0, 0, 0}, {4, 4, 4});  // the ray starts inside
  // Created before the nearer box, so a search that keeps the first hit it finds would give the
  // wrong one.
  makeBox(world, "far", {0, 0, 9}, {2, 5, 1});
  makeBox(world, "near", {0, 0, 6}, {2, 5, 1});
  makeController(world, "hero", {0, -0.5f, 3});
  RaycastHit hit;
  ASSERT_TRUE(Physics::instance().raycast({0, 0, 0}, {0, 0, 1}, 20, &hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "hero");
  // The hero's feet are at -0.5 and its head at 1.5, so y = 1.8 clears it while still starting
  // inside the room, which reaches up to 2.
  ASSERT_TRUE(Physics::instance().raycast({0, 1.8f, 0}, {0, 0, 1}, 20, &hit)) << "over the hero's head";
  EXPECT_EQ(hit.collider->gameObject().name(), "near");
  EXPECT_NEAR(hit.distance, 5.5f, 1e-3);
  EXPECT_NEAR(hit.point.z, 5.5f, 1e-3);
  EXPECT_NEAR(hit.normal.z, -1, 1e-3);
}

// Where a ray first meets an upright capsule (segment from `lo` to `hi`, radius r), worked out on
// its own: the side of the cylinder, then the two end spheres. Infinity when it misses or starts
// inside.
float rayToUprightCapsule(Vec3 o, Vec3 d, Vec3 lo, float top, float r) {
  auto inside = [&](Vec3 p) {
    const float y = std::clamp(p.y, lo.y, top);
    const Vec3 q{lo.x, y, lo.z};
    return (p - q).lengthSquared() <= r * r;
  };
  constexpr float kNone = std::numeric_limits<float>::infinity();
  // Matches the rule of the engine's raycast, which does not report a shape the ray starts in.
  if (inside(o)) return kNone;
  float best = kNone;
  // Seen from above, the cylinder is a circle and the ray a line, which gives a*t*t + b*t + c = 0.
  // From 5 away, straight at a radius of 0.5: a = 1, b = -10, c = 24.75, so t = (10 - 1) / 2 =
  // 4.5.
  const float a = d.x * d.x + d.z * d.z, ox = o.x - lo.x, oz = o.z - lo.z;
  const float b = 2 * (ox * d.x + oz * d.z), c = ox * ox + oz * oz - r * r;
  // A vertical ray has a = 0 and can't enter through the side; the test also avoids dividing by
  // zero.
  if (a > 1e-12f && b * b - 4 * a * c >= 0) {
    const float t = (-b - std::sqrt(b * b - 4 * a * c)) / (2 * a);
    const float y = o.y + d.y * t;
    // The quadratic describes an endless cylinder, so a root counts only between the two ends of
    // the segment. Beyond them the spheres below decide.
    if (t >= 0 && y >= lo.y && y <= top) best = t;
  }
  for (float cy : {lo.y, top}) {
    const Vec3 m = o - Vec3{lo.x, cy, lo.z};
    // The quadratic's leading factor is taken as 1 here, so the direction must have unit length.
    const float bb = m.x * d.x + m.y * d.y + m.z * d.z, cc = m.lengthSquared() - r * r;
    if (bb * bb - cc < 0) continue;
    const float t = -bb - std::sqrt(bb * bb - cc);
    // The smallest distance wins. A point where the ray enters a sphere inside the cylinder comes
    // later than the true entry, so it does no harm.
    if (t >= 0) best = std::min(best, t);
  }
  return best;
}

// The same for a box standing square to the axes.
float rayToBox(Vec3 o, Vec3 d, Vec3 mn, Vec3 mx) {
  // Keeps the stretch of the ray that lies between the box's faces on every axis handled so far.
  // Starting at 0 rules out boxes behind the ray.
  float near = 0, far = std::numeric_limits<float>::infinity();
  const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z}, lo[3] = {mn.x, mn.y, mn.z}, hi[3] = {mx.x, mx.y, mx.z};
  bool startsInside = true;
  for (int i = 0; i < 3; ++i) {
    startsInside = startsInside && os[i] >= lo[i] && os[i] <= hi[i];
    // Parallel to this pair of faces: there is no crossing to compute, and the ray misses unless
    // it already runs between them.
    if (ds[i] == 0) {
      if (os[i] < lo[i] || os[i] > hi[i]) return std::numeric_limits<float>::infinity();
      continue;
    }
    float t0 = (lo[i] - os[i]) / ds[i], t1 = (hi[i] - os[i]) / ds[i];
    // For a negative direction the upper face is met first, so the two are put in order.
    if (t0 > t1) std::swap(t0, t1);
    near = std::max(near, t0);
    far = std::min(far, t1);
  }
  if (startsInside || near > far) return std::numeric_limits<float>::infinity();
  return near;
}

// Rays from above and from the side into a crowd of characters standing among walls, one of
// which was moved since it was placed: each ray's hit is the nearest of all, as worked out
// shape by shape, however the crowd is spread through the broadphase.
TEST_F(ColliderTest, RaycastIntoACrowdFindsTheNearestOfAll) {
  // Holds the placement the test asked for, so the expected hits don't depend on what the engine
  // stores.
  struct Box {
    GameObject* obj;
    Vec3 centre, size;
  };
  std::vector<Box> boxes;
  auto box = [&](const char* name, Vec3 centre, Vec3 size) {
    boxes.push_back({makeBox(world, name, centre, size, "Wall"), centre, size});
  };
  box("floor", {0, -0.5f, 0}, {60, 1, 60});
  box("wall", {0, 1, 9}, {14, 2, 0.5f});
  box("pillar", {-3, 1.5f, -2}, {0.8f, 3, 0.8f});
  box("door", {20, 1, 20}, {3, 2, 0.3f});
  world.step();
  // The door was added last, so it is the one at the back. Its record and its object have to
  // change together, or the expectation would still use the old place.
  boxes.back().centre = {3, 1, -9};  // the door moves into the crowd's way after it has stood
  boxes.back().obj->transform().setPosition(boxes.back().centre);
  world.step();

  // A fixed seed makes a failure repeatable with the same standard library.
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> jitter(-0.25f, 0.25f);
  std::vector<CharacterController*> crowd;
  for (int x = -6; x <= 6; ++x)
    for (int z = -6; z <= 6; ++z) {
      if ((x == -3 && z == -2) || ((x + z) % 5 == 0 && x > 2)) continue;  // the pillar; a few gaps
      crowd.push_back(makeController(world, "enemy", {x * 1.2f + jitter(rng), jitter(rng) * 0.2f, z * 1.2f + jitter(rng)}, "Enemy"));
    }
  world.step(3);

  std::uniform_real_distribution<float> spot(-8, 8), height(0, 2.5f);
  int hits = 0;
  for (int i = 0; i < 300; ++i) {
    // Two rays in three come down steeply from a high point on one side; the others cross the
    // crowd from x = -12 to 12 at body height.
    const bool fromAbove = i % 3 != 0;
    const Vec3 from = fromAbove ? Vec3{spot(rng) * 0.3f, 18, -15 + spot(rng) * 0.3f} : Vec3{-12, height(rng), spot(rng)};
    const Vec3 target = fromAbove ? Vec3{spot(rng), height(rng), spot(rng)} : Vec3{12, height(rng), spot(rng)};
    const Vec3 dir = (target - from).normalized();
    // Goes 5 beyond the target, so a ray that finds a gap there can still hit something behind.
    const float reach = (target - from).length() + 5;

    float best = std::numeric_limits<float>::infinity(), second = best;
    const GameObject* nearest = nullptr;
    // Keeps the two smallest distances. The second tells whether the nearest shape is clear enough
    // to be checked by name.
    auto offer = [&](float t, const GameObject* o) {
      if (t < best) {
        second = best;
        best = t;
        nearest = o;
      } else {
        second = std::min(second, t);
      }
    };
    for (const Box& b : boxes) offer(rayToBox(from, dir, b.centre - b.size * 0.5f, b.centre + b.size * 0.5f), b.obj);
    for (CharacterController* c : crowd) {
      const Vec3 base = c->transform().position() + Vec3{0, 0.5f, 0};  // radius 0.5, height 2, centre 1 up
      offer(rayToUprightCapsule(from, dir, base, base.y + 1, 0.5f), &c->gameObject());
    }
    // If the ray misses everything, both are infinite and their difference is NaN. The comparison
    // is then false, and the miss is still checked.
    if (second - best < 1e-3f) continue;  // two shapes too close to tell apart
    // Rays have a length, so a shape beyond it counts as a miss.
    if (best > reach) best = std::numeric_limits<float>::infinity();

    RaycastHit hit;
    const bool got = Physics::instance().raycast(from, dir, reach, &hit);
    SCOPED_TRACE(testing::Message() << "ray " << i);
    ASSERT_EQ(got, std::isfinite(best));
    if (!got) continue;
    ++hits;
    EXPECT_EQ(&hit.collider->gameObject(), nearest);
    EXPECT_NEAR(hit.distance, best, 2e-3f);
  }
  // Guards against a layout in which most rays miss or are skipped and little is compared.
  EXPECT_GT(hits, 250);
}

TEST_F(ColliderTest, OverlapSphereReturnsEachColliderOnce) {
  makeBox(world, "a", {1, 0, 0}, {1, 1, 1});
  makeBox(world, "b", {-1, 0, 0}, {1, 1, 1}, "Untagged", true);
  makeBox(world, "far", {5, 0, 0}, {1, 1, 1});
  makeController(world, "hero", {0, 0, 1});
  // Sorted because the order of the result is not promised. A collider returned twice would show
  // up as a repeated name.
  auto names = [](const std::vector<Collider*>& list) {
    std::vector<std::string> out;
    for (Collider* c : list) out.push_back(c->gameObject().name());
    std::sort(out.begin(), out.end());
    return out;
  };
  // Triggers are included unless the last argument says otherwise, the opposite of raycast. The
  // hero counts because its capsule, 1 away along z, reaches 0.5 closer.
  EXPECT_EQ(names(Physics::instance().overlapSphere({0, 0, 0}, 1.0f)), (std::vector<std::string>{"a", "b", "hero"}));
  EXPECT_EQ(names(Physics::instance().overlapSphere({0, 0, 0}, 1.0f, false)), (std::vector<std::string>{"a", "hero"}));
  EXPECT_TRUE(Physics::instance().overlapSphere({0, 0, -5}, 1.0f).empty());
}

}  // namespace
}  // namespace fh::test
