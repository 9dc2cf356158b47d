/*
 * Checks how a CharacterController moves among boxes and other characters: where it stops, how it
 * slides, when it counts as grounded and which contacts it reports. A test builds shapes in the
 * fixture's TestWorld, calls move() with a displacement in world units, and compares the resulting
 * position with one worked out from the geometry. Contacts are read from a ContactLog, which must
 * sit on the moving object before the move. Where shapes or crowds change from frame to frame,
 * world.step() runs between the moves. Position bounds leave a few centimetres, because a
 * character rests a small gap away from what stops it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/physics/physics.h"
#include "physics_fixture.h"

namespace fh::test {
namespace {

// gtest constructs the fixture anew for each test, so walls and characters left by one test cannot
// block those of another.
class CharacterControllerTest : public ::testing::Test {
protected:
  TestWorld world{1.0f / 50.0f};
};

TEST_F(CharacterControllerTest, StopsAtWallAndSlidesAlongIt) {
  // Wall face at x = 1.5.
  makeBox(world, "wall", {2, 1, 0}, {1, 4, 20}, "Wall");
  // With the wall's face at 1.5 and a radius of 0.5, the axis can get no farther than x = 1.0; the
  // bounds below allow a resting gap of up to 0.05.
  CharacterController* hero = makeController(world, "hero", {0, 0, 0});
  auto* log = hero->gameObject().addComponent<ContactLog>();

  hero->move({3, 0, 0});
  Vec3 p = hero->transform().position();
  EXPECT_LT(p.x, 1.0f) << "the capsule (radius 0.5) must stay out of the wall";
  EXPECT_GT(p.x, 0.95f) << "it should come to rest against the wall";
  EXPECT_NEAR(p.z, 0, 1e-4);
  // An ASSERT, because the lines below index the first entry. The normal is expected to point from
  // the wall back at the mover, so it is -x for a move along +x.
  ASSERT_EQ(log->hits.size(), 1u);
  EXPECT_EQ(log->hitTags[0], "Wall");
  EXPECT_NEAR(log->hits[0].normal.x, -1, 1e-3);
  EXPECT_NEAR(log->hits[0].moveDirection.x, 1, 1e-5);

  // Pushing diagonally into the wall keeps it out and slides it along.
  hero->move({1, 0, 1});
  p = hero->transform().position();
  EXPECT_LT(p.x, 1.0f);
  // The x part of the move is blocked while the z part survives whole, so z goes from 0 to about
  // 1.
  EXPECT_NEAR(p.z, 1.0f, 0.05f);
  EXPECT_NEAR(p.y, 0, 1e-4);
}

TEST_F(CharacterControllerTest, SlidesIntoACornerAndStops) {
  makeBox(world, "wallX", {2, 1, 0}, {1, 4, 20});
  makeBox(world, "wallZ", {0, 1, 2}, {20, 4, 1});
  CharacterController* hero = makeController(world, "hero", {0, 0, 0});
  // The faces are at x = 1.5 and z = 1.5, so both coordinates are limited to 1.0. Repeating the
  // move checks that pushing on while already wedged neither creeps through a wall nor bounces
  // back out.
  for (int i = 0; i < 5; ++i) hero->move({2, 0, 2});
  Vec3 p = hero->transform().position();
  EXPECT_LE(p.x, 1.0f);
  EXPECT_LE(p.z, 1.0f);
  EXPECT_GT(p.x, 0.9f);
  EXPECT_GT(p.z, 0.9f);
}

TEST_F(CharacterControllerTest, GroundedAfterDroppingOntoFloor) {
  makeBox(world, "floor", {0, -0.5f, 0}, {20, 1, 20}, "Floor");  // top at y = 0
  CharacterController* hero = makeController(world, "hero", {0, 3, 0});
  EXPECT_FALSE(hero->isGrounded());

  // The feet start 3 above the floor, so the floor has to cut the 10 unit fall short after about
  // 3.
  hero->move({0, -10, 0});  // the game's fixed fall step
  EXPECT_TRUE(hero->isGrounded());
  EXPECT_NEAR(hero->transform().position().y, 0, 0.05f);
  EXPECT_GE(hero->transform().position().y, 0);

  // The flag comes from the last move: a level walk does not touch the floor.
  hero->move({0.1f, 0, 0});
  EXPECT_FALSE(hero->isGrounded());
  float y = hero->transform().position().y;
  // Falling again from rest must give back the same height. A small gain or loss per fall would
  // add up over many frames.
  hero->move({0, -10, 0});
  EXPECT_TRUE(hero->isGrounded());
  EXPECT_NEAR(hero->transform().position().y, y, 1e-3);
}

TEST_F(CharacterControllerTest, FallingPastTheEdgeIsNotGrounded) {
  makeBox(world, "floor", {0, -0.5f, 0}, {2, 1, 2});
  CharacterController* hero = makeController(world, "hero", {5, 3, 0});
  // The floor reaches only to x = 1 and the character stands at x = 5, so the whole fall is
  // carried out: 3 - 10 = -7.
  hero->move({0, -10, 0});
  EXPECT_FALSE(hero->isGrounded());
  EXPECT_NEAR(hero->transform().position().y, -7, 1e-4);
}

TEST_F(CharacterControllerTest, WalksUpARamp) {
  makeBox(world, "floor", {0, -0.5f, 0}, {40, 1, 40});
  GameObject* ramp = makeBox(world, "ramp", {0, 0, 6}, {4, 0.2f, 8});
  // The slab is 0.2 thick and centred at z = 6 on floor level, so its lower end is sunk in the
  // floor. Its top comes out of the floor at about z = 5.7, which leaves no step to climb.
  ramp->transform().setEulerAngles({-20, 0, 0});  // rises towards +z
  CharacterController* hero = makeController(world, "hero", {0, 0, 0});
  hero->move({0, -1, 0});
  for (int i = 0; i < 40; ++i) {
    // A level step followed by a short fall keeps the character on the slope. The fall comes last
    // because the grounded flag reflects the last move, and it is checked after the loop.
    hero->move({0, 0, 0.2f});
    hero->move({0, -0.5f, 0});
  }
  // Feet above the slope: top surface height + the round bottom's lift + the skin.
  Vec3 p = hero->transform().position();
  float t = std::tan(20 * kDeg2Rad), c = std::cos(20 * kDeg2Rad);
  // Half the thickness measured vertically is 0.1 / cos 20, and the slope adds tan 20 per unit of
  // z. At z = 7.5 that is 0.106 + 0.546 = 0.652.
  float surface = 0.1f / c + (p.z - 6) * t;
  EXPECT_GT(p.z, 7.5f);
  // A round bottom touches a slope beside its lowest point, so the feet hang 0.5 * (1 / cos 20 -
  // 1) = 0.032 above the surface. The skin of 0.02 is measured along the normal, which makes it
  // 0.021 vertically.
  EXPECT_NEAR(p.y, surface + 0.5f * (1 / c - 1) + 0.02f / c, 0.03f);
  EXPECT_TRUE(hero->isGrounded());
  // A fall step on the slope stands still instead of sliding down.
  hero->move({0, -10, 0});
  EXPECT_NEAR(hero->transform().position().z, p.z, 1e-3);
}

TEST_F(CharacterControllerTest, HitCallbackNamesTheTeleportTag) {
  makeBox(world, "floor", {0, -0.5f, 0}, {20, 1, 20}, "Floor");
  makeBox(world, "TP", {0, 1, 4}, {2, 2, 1}, "TP");
  CharacterController* hero = makeController(world, "hero", {0, 0, 0});
  auto* log = hero->gameObject().addComponent<ContactLog>();
  std::string teleportName;
  // The box's near face is at z = 3.5, so contact comes when the axis nears z = 3.0, after about
  // 15 steps of 0.2. The limit of 40 ends the loop if the contact is never reported.
  for (int i = 0; i < 40 && teleportName.empty(); ++i) {
    // Emptied before the move so that the entries examined below belong to this step alone.
    log->hits.clear();
    hero->move({0, 0, 0.2f});
    for (auto& h : log->hits)
      if (h.collider->gameObject().tag() == "TP") teleportName = h.collider->gameObject().name();
  }
  EXPECT_EQ(teleportName, "TP");
  EXPECT_LT(hero->transform().position().z, 3.0f);
}

TEST_F(CharacterControllerTest, EveryColliderTouchedIsReportedOnce) {
  makeBox(world, "floor", {0, -0.5f, 0}, {20, 1, 20}, "Floor");
  makeBox(world, "wall", {2, 1, 0}, {1, 4, 20}, "Wall");
  // Starts 0.1 short of the wall and 0.5 above the floor. A move of (1, -2, 0) therefore meets the
  // wall after a tenth of its length and still has enough fall left to reach the floor.
  CharacterController* hero = makeController(world, "hero", {0.9f, 0.5f, 0});
  auto* log = hero->gameObject().addComponent<ContactLog>();
  hero->move({1, -2, 0});
  std::vector<std::string> tags = log->hitTags;
  // Sorted because the order of the contacts is not under test. Comparing the whole list also
  // catches a collider reported twice, which sliding along it could cause.
  std::sort(tags.begin(), tags.end());
  EXPECT_EQ(tags, (std::vector<std::string>{"Floor", "Wall"}));
  EXPECT_TRUE(hero->isGrounded());
}

TEST_F(CharacterControllerTest, ControllersBlockEachOther) {
  CharacterController* a = makeController(world, "a", {0, 0, 0});
  CharacterController* b = makeController(world, "b", {3, 0, 0}, "Enemy");
  auto* log = a->gameObject().addComponent<ContactLog>();
  a->move({5, 0, 0});
  // Two radii of 0.5 keep the axes 1.0 apart, so with b at x = 3 the mover stops just short of x =
  // 2.
  EXPECT_LT(a->transform().position().x, 2.0f);
  EXPECT_GT(a->transform().position().x, 1.9f);
  ASSERT_FALSE(log->hitTags.empty());
  EXPECT_EQ(log->hitTags[0], "Enemy");
  // The controller is itself the collider named in the hit, so a callback can go from the hit
  // straight to the other character.
  EXPECT_EQ(log->hits[0].collider, b);
}

TEST_F(CharacterControllerTest, ASolidColliderOnItsOwnObjectNeitherBlocksNorPushesIt) {
  makeBox(world, "floor", {0, -0.5f, 0}, {20, 1, 20}, "Floor");
  CharacterController* c = makeController(world, "enemy", {0, 0, 0});
  auto* body = c->gameObject().addComponent<CapsuleCollider>();  // the enemy's hit volume
  // This capsule is wider than the controller and 0.2 off centre. If it took part in the
  // controller's own moves, it would push the character sideways, which the x check would show.
  body->radius = 0.7f;
  body->height = 2.2f;
  body->center = {0.2f, 1, 0};
  for (int i = 0; i < 30; ++i) {
    c->move({0, -0.1f, 0.02f});
    world.step();
  }
  EXPECT_NEAR(c->transform().position().x, 0, 1e-3) << "not pushed sideways by its own collider";
  // 30 steps of 0.02 make 0.6, so none of the walk may be lost to the character's own collider.
  EXPECT_NEAR(c->transform().position().z, 0.6f, 1e-2);
}

TEST_F(CharacterControllerTest, PushedOutOfWhatMovedIntoIt) {
  CharacterController* hero = makeController(world, "hero", {0, 0, 0});
  GameObject* door = makeBox(world, "door", {5, 1, 0}, {1, 4, 4});
  world.step();
  // The door is 1 thick, so its near face comes to x = 0.3, which is 0.2 inside the capsule's side
  // at x = 0.5.
  door->transform().setPosition({0.8f, 1, 0});  // swings into the capsule
  world.step();
  hero->move({0, 0, 0.01f});
  EXPECT_LT(hero->transform().position().x, 0.31f);
}

TEST_F(CharacterControllerTest, PushedOutOfAnotherCharacterAlongTheLineBetweenThem) {
  // Two capsules of radius 0.5 half inside each other, as a crowd presses them together; an
  // enemy's own body trigger beside them does not push.
  CharacterController* hero = makeController(world, "hero", {0, 0, 0});
  // The offset (0.3, 0.4) has length 0.5, while the radii add up to 1.0. The way out for the hero
  // is along (-0.6, -0.8), to about (-0.3, -0.4).
  CharacterController* enemy = makeController(world, "enemy", {0.3f, 0, 0.4f}, "Enemy");
  auto* body = enemy->gameObject().addComponent<CapsuleCollider>();
  body->isTrigger = true;
  // Wider than the enemy's controller: if the trigger pushed too, the hero would end up about 1.4
  // away instead of 1.0, and the upper bound on the distance would fail.
  body->radius = 0.9f;
  body->center = {0, 1, 0};
  auto* log = hero->gameObject().addComponent<ContactLog>();
  world.step();
  // The displacement is next to nothing, so the sideways shift measured below comes from the push
  // and not from walking.
  hero->move({0, 0.001f, 0});
  const Vec3 a = hero->transform().position(), b = enemy->transform().position();
  const float apart = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
  EXPECT_GE(apart, 1.0f - 1e-3f) << "no longer inside it";
  EXPECT_LT(apart, 1.02f) << "and no farther than the push needs";
  EXPECT_NEAR(a.x / a.z, 0.6f / 0.8f, 1e-3) << "straight away from it";
  // The ratio above is the same on both sides of the enemy; the sign tells that the hero left on
  // its own side.
  EXPECT_LT(a.x, 0);
  ASSERT_EQ(log->hits.size(), 1u);
  EXPECT_EQ(log->hits[0].collider, enemy);
  EXPECT_NEAR(log->hits[0].normal.x, -0.6f, 1e-3);
  EXPECT_NEAR(log->hits[0].normal.z, -0.8f, 1e-3);
}

// 160 characters closing in on one standing in the middle of a floor, walking and falling as the
// game's do, frame after frame: however tight the pile gets, none gets through another. (Squeezed
// between several, a character can be left a few centimetres inside a neighbour for a while; half
// the thinnest one's radius would be a character walking into another.)
TEST_F(CharacterControllerTest, ACrowdClosingInNeverGetsThroughOneAnother) {
  makeBox(world, "floor", {0, -0.5f, 0}, {80, 1, 80}, "Floor");
  CharacterController* hero = makeController(world, "hero", {0, 0.01f, 0});
  std::vector<CharacterController*> crowd;
  for (float ring = 2; crowd.size() < 160; ring += 1.2f) {
    // Neighbours on a ring start about 1.2 apart, as do the rings themselves. The widest pair
    // needs 0.55 + 0.55 = 1.1, so nobody starts inside another.
    const int around = static_cast<int>(2 * kPi * ring / 1.2f);
    for (int k = 0; k < around && crowd.size() < 160; ++k) {
      const float a = static_cast<float>(k) * (2 * kPi / static_cast<float>(around));
      CharacterController* c = makeController(world, "enemy", {ring * std::cos(a), 0.01f, ring * std::sin(a)}, "Enemy");
      // Gives radii 0.4, 0.45, 0.5 and 0.55 in turn. The thinnest is 0.4, and half of that is the
      // 0.2 limit checked below.
      c->radius = 0.4f + 0.05f * static_cast<float>(crowd.size() % 4);  // the kinds differ in girth
      crowd.push_back(c);
    }
  }
  std::vector<CharacterController*> everyone = crowd;
  everyone.push_back(hero);
  // Returns the largest overlap of any two characters seen from above, or 0 if none overlap. It
  // compares all 12880 pairs, which is why it runs on every 30th frame and not on each one.
  auto deepest = [&] {
    float worst = 0;
    for (size_t i = 0; i < everyone.size(); ++i)
      for (size_t j = i + 1; j < everyone.size(); ++j) {
        const Vec3 d = everyone[i]->transform().position() - everyone[j]->transform().position();
        const float apart = std::sqrt(d.x * d.x + d.z * d.z);
        worst = std::max(worst, everyone[i]->radius + everyone[j]->radius - apart);
      }
    return worst;
  };
  for (int frame = 0; frame < 150; ++frame) {
    for (CharacterController* c : crowd) {
      // The flag comes from the last move, so a level walk can clear it; the character then falls
      // again in the next frame before walking on.
      if (!c->isGrounded()) c->move({0, -10, 0});
      Vec3 towards = hero->transform().position() - c->transform().position();
      // Heights are dropped so that the walk stays level and covers the full 0.06 along the
      // ground.
      towards.y = 0;
      c->move(towards.normalized() * 0.06f);
    }
    world.step();
    if (frame % 30 == 29) {
      SCOPED_TRACE(testing::Message() << "frame " << frame);
      EXPECT_LT(deepest(), 0.2f);
    }
  }
  for (CharacterController* c : everyone) EXPECT_NEAR(c->transform().position().y, 0.02f, 0.02f) << "on the floor";
  // They did close in: the nearest ring stands against the one in the middle.
  float nearest = 100;
  for (CharacterController* c : crowd) nearest = std::min(nearest, (c->transform().position() - hero->transform().position()).length());
  // The widest enemy touches the hero at 0.5 + 0.55 = 1.05. Without this check a crowd that never
  // moved would pass the test.
  EXPECT_LT(nearest, 1.1f);
}

TEST_F(CharacterControllerTest, NonFiniteMoveIsIgnoredAndLogged) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // A bad value in a single component must cancel the whole move, so the finite components may not
  // be applied either.
  const Vec3 cases[] = {{nan, 0, 0}, {0, inf, 0}, {0, 0, -inf}, {nan, nan, nan}};
  CharacterController* hero = makeController(world, "hero", {1, 2, 3});
  for (Vec3 m : cases) {
    // Cleared for each case, so the count of 1 means one message per rejected move.
    world.log().clear();
    hero->move(m);
    EXPECT_EQ(hero->transform().position(), (Vec3{1, 2, 3})) << toString(m);
    EXPECT_EQ(world.log().count("not finite"), 1u) << toString(m);
    EXPECT_TRUE(world.log().contains("hero"));
  }
  // An ordinary move afterwards shows that no NaN or infinity stayed behind in the controller.
  hero->move({1, 0, 0});
  EXPECT_NEAR(hero->transform().position().x, 2, 1e-5);
}

TEST_F(CharacterControllerTest, FallsAllTheWayAlongAWallItAlmostTouches) {
  // The wall's face is 0.02 from the capsule for the whole fall: it must not stop the fall early.
  makeBox(world, "wall", {1.02f, 0, 0}, {1, 40, 10}, "Wall");
  makeBox(world, "floor", {0, -8.5f, 0}, {20, 1, 20}, "Floor");  // top at y = -8
  CharacterController* hero = makeController(world, "hero", {0.0f, 0, 0});
  hero->move({0, -10, 0});
  EXPECT_TRUE(hero->isGrounded());
  EXPECT_NEAR(hero->transform().position().y, -8, 0.05f);
  EXPECT_NEAR(hero->transform().position().x, 0, 1e-4);
}

TEST_F(CharacterControllerTest, SlidesAlongATurnedWall) {
  makeBox(world, "floor", {0, -0.5f, 0}, {40, 1, 40}, "Floor");
  // A wall turned 45 degrees: its face is the line x + z = 2 (centre 0.25 behind it).
  GameObject* wall = makeBox(world, "wall", {1 + 0.25f * std::sqrt(0.5f), 1, 1 + 0.25f * std::sqrt(0.5f)},
                             {0.5f, 4, 20}, "Wall");
  wall->transform().setEulerAngles({0, -45, 0});
  CharacterController* hero = makeController(world, "hero", {0, 0, 0});
  hero->move({0, -1, 0});
  // The pushes add up to 4 along x. The capsule meets the face near x = 1.29; about half of the
  // remaining 2.71 then goes into x and the same amount into -z, ending near (2.65, -1.35).
  for (int i = 0; i < 20; ++i) hero->move({0.2f, 0, 0});
  Vec3 p = hero->transform().position();
  const float toFace = (2 - (p.x + p.z)) * std::sqrt(0.5f);  // distance of the axis from the face
  EXPECT_GT(toFace, 0.5f) << "the capsule stays out of the wall";
  EXPECT_LT(toFace, 0.55f) << "and rests against it";
  EXPECT_GT(p.x, 2.0f) << "sliding along it";
  EXPECT_LT(p.z, -0.5f);
}

TEST_F(CharacterControllerTest, TwoCharactersPlacedInOneSpotStayOnTheFloor) {
  makeBox(world, "floor", {0, -0.5f, 0}, {20, 1, 20}, "Floor");
  CharacterController* a = makeController(world, "a", {1, 0, 1});
  // Both axes coincide, so there is no line between the characters to push along. Whatever
  // direction is chosen must not drive one into the floor, nor yield a position that is not
  // finite.
  CharacterController* b = makeController(world, "b", {1, 0, 1}, "Enemy");
  for (int i = 0; i < 30; ++i) {
    for (CharacterController* c : {a, b}) {
      if (!c->isGrounded()) c->move({0, -10, 0});
      c->move({0.05f, 0, 0});
    }
    world.step();
  }
  for (CharacterController* c : {a, b}) {
    EXPECT_TRUE(c->transform().position().isFinite());
    EXPECT_GT(c->transform().position().y, -0.01f) << c->name();
    EXPECT_LT(c->transform().position().y, 0.1f) << c->name();
  }
}

TEST_F(CharacterControllerTest, MovesByWorldUnitsUnderTurnedAndScaledParents) {
  struct Parent {
    Vec3 euler, scale;
  };
  // A quarter turn, a tilt with even scale, and a turn with uneven scale. If the displacement were
  // taken in the parent's space, these would turn or stretch it.
  const Parent parents[] = {{{0, 90, 0}, {1, 1, 1}}, {{10, 30, 0}, {2, 2, 2}}, {{0, 45, 0}, {1, 2, 3}}};
  for (const Parent& p : parents) {
    GameObject* holder = world.create("holder").get();
    holder->transform().setPosition({20, 0, 0});
    holder->transform().setEulerAngles(p.euler);
    holder->transform().setLocalScale(p.scale);
    GameObject* o = world.create("hero", holder).get();
    // Placed in world units after parenting, so the expected end is simply the sum (20, 5, 20) +
    // (1, -0.5, 2).
    o->transform().setPosition({20, 5, 20});
    auto* c = o->addComponent<CharacterController>();
    c->center = {0, 1, 0};
    c->move({1, -0.5f, 2});
    const Vec3 at = o->transform().position();
    EXPECT_NEAR(at.x, 21, 1e-3) << toString(p.euler) << toString(p.scale);
    EXPECT_NEAR(at.y, 4.5f, 1e-3) << toString(p.euler) << toString(p.scale);
    EXPECT_NEAR(at.z, 22, 1e-3) << toString(p.euler) << toString(p.scale);
    // The child goes with its holder. Otherwise the next case would place its character in the way
    // of this one.
    GameObject::destroy(holder);
    world.step();
  }
}

TEST_F(CharacterControllerTest, ScaledObjectScalesTheCapsule) {
  makeBox(world, "floor", {0, -0.5f, 0}, {20, 1, 20});
  CharacterController* hero = makeController(world, "hero", {0, 5, 0});
  hero->transform().setLocalScale(2);
  hero->move({0, -10, 0});
  // Centre (0, 1, 0) scaled to 2 and height 2 scaled to 4: feet rest on the floor.
  EXPECT_NEAR(hero->transform().position().y, 0, 0.05f);
  // The centre's offset is scaled like the size: 1 * 2 = 2 above the feet. Half the scaled height
  // is also 2, so the capsule's bottom stays at the object's origin.
  EXPECT_NEAR(hero->worldCenter().y, 2, 0.05f);
}

}  // namespace
}  // namespace fh::test
