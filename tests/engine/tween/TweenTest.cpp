// Single tweens: what they move, when they start, loops, controls, and the life of their target.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "engine/tween/Tween.h"
#include "support/harness.h"

using namespace fh;
using namespace fh::test;

namespace {

// A tolerance of 0 is allowed and asks for equal components, which the teardown test uses to show
// that nothing moved.
void expectVec(Vec3 a, Vec3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// An object under a parent that is moved, turned and scaled, so world and local values differ.
struct Rig {
  Ref<GameObject> parent, obj;
  explicit Rig(TestWorld& w) {
    parent = w.create("parent");
    // The parent is shifted 5 up, so the child's local (1, 0, 0) is (1, 5, 0) in the world. A
    // tween that mixed up the two spaces would be 5 off in y.
    parent->transform().setLocalPosition({0, 5, 0});
    obj = w.create("obj", parent.get());
    obj->transform().setLocalPosition({1, 0, 0});
  }
};

struct TransformCase {
  const char* name;
  // Takes the transform as an argument because the case table is built before any world or rig
  // exists.
  std::function<TweenRef(Transform&)> start;  // a 1 s linear tween
  // Picks the space or property the tween is meant to change, to be compared with half and end.
  std::function<Vec3(Transform&)> read;
  Vec3 half, end;
};

class TweenTransforms : public ::testing::TestWithParam<TransformCase> {};

// The ease is forced to linear, so the value after 25 of 50 steps is the plain midpoint. The
// handle must be inactive right after the last step.
TEST_P(TweenTransforms, ReachHalfWayAndTheEnd) {
  const TransformCase& c = GetParam();
  TestWorld world{0.02f};
  Rig rig(world);
  Transform& t = rig.obj->transform();
  TweenRef tw = c.start(t).setEase(Ease::Linear);
  world.step(25);
  expectVec(c.read(t), c.half);
  world.step(25);
  expectVec(c.read(t), c.end);
  EXPECT_FALSE(tw.isActive());
}

Vec3 localPos(Transform& t) { return t.localPosition(); }
Vec3 worldPos(Transform& t) { return t.position(); }
Vec3 localScale(Transform& t) { return t.localScale(); }
// Keeps the yaw alone, so the comparison does not depend on how the other two angles are
// expressed.
Vec3 localYaw(Transform& t) { return {0, t.localEulerAngles().y, 0}; }

// The start is local (1, 0, 0) and scale 1. "move" goes from world y 5 to 9 and is at 7 half way.
// "relativeMove" adds its value to the start: 1 + 2 = 3 and 0 + 100 = 100, with (2, 50, 0) at the
// middle.
INSTANTIATE_TEST_SUITE_P(
    All, TweenTransforms,
    ::testing::Values(
        TransformCase{"move", [](Transform& t) { return Tween::move(t, {1, 9, 0}, 1); }, worldPos, {1, 7, 0}, {1, 9, 0}},
        TransformCase{"moveLocal", [](Transform& t) { return Tween::moveLocal(t, {3, 2, 0}, 1); }, localPos, {2, 1, 0},
                      {3, 2, 0}},
        TransformCase{"moveY", [](Transform& t) { return Tween::moveY(t, 7.0f, 1); }, worldPos, {1, 6, 0}, {1, 7, 0}},
        TransformCase{"moveLocalY", [](Transform& t) { return Tween::moveLocalY(t, -2.0f, 1); }, localPos, {1, -1, 0},
                      {1, -2, 0}},
        TransformCase{"moveLocalX", [](Transform& t) { return Tween::moveLocalX(t, 3.0f, 1); }, localPos, {2, 0, 0},
                      {3, 0, 0}},
        TransformCase{"moveZ", [](Transform& t) { return Tween::moveZ(t, 4.0f, 1); }, worldPos, {1, 5, 2}, {1, 5, 4}},
        TransformCase{"scale", [](Transform& t) { return Tween::scale(t, 3.0f, 1); }, localScale, {2, 2, 2}, {3, 3, 3}},
        TransformCase{"scaleVector", [](Transform& t) { return Tween::scale(t, Vec3{3, 1, 0}, 1); }, localScale,
                      {2, 1, 0.5f}, {3, 1, 0}},
        TransformCase{"scaleX", [](Transform& t) { return Tween::scaleX(t, 0.0f, 1); }, localScale, {0.5f, 1, 1},
                      {0, 1, 1}},
        TransformCase{"rotateLocal", [](Transform& t) { return Tween::rotateLocal(t, {0, 90, 0}, 1); }, localYaw,
                      {0, 45, 0}, {0, 90, 0}},
        TransformCase{"relativeMove",
                      [](Transform& t) { return Tween::moveLocal(t, {2, 100, 0}, 1).setRelative(); }, localPos,
                      {2, 50, 0}, {3, 100, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TweenRotation, TakesTheShortWayRoundAndTurnsInWorldSpace) {
  TestWorld world{0.02f};
  auto parent = world.create("p");
  // The parent's turn makes world and local yaw differ by 90, so a tween working in the wrong
  // space ends at the wrong angle.
  parent->transform().setLocalEulerAngles({0, 90, 0});
  auto obj = world.create("o", parent.get());
  obj->transform().setLocalEulerAngles({0, 260, 0});  // world yaw 350
  // From 350 to 10 is 20 degrees forwards or 340 back, so half way lies at 0.
  Tween::rotate(obj, {0, 10, 0}, 1).setEase(Ease::Linear);
  world.step(25);
  // Rounding may leave the yaw on either side of the wrap, at 0.01 or 359.99, so both are
  // accepted.
  float yaw = obj->transform().eulerAngles().y;
  EXPECT_TRUE(yaw < 0.5f || yaw > 359.5f) << yaw;  // through 0, not back through 180
  world.step(25);
  EXPECT_NEAR(obj->transform().eulerAngles().y, 10.0f, 1e-2f);
  // World 10 minus the parent's 90 is -80, read back as 280.
  EXPECT_NEAR(obj->transform().localEulerAngles().y, 280.0f, 1e-2f);
}

TEST(TweenStart, TakesTheValueAtItsFirstUpdateUnlessGivenOne) {
  TestWorld world{0.02f};
  auto a = world.create("a");
  auto b = world.create("b");
  // The first update reads 6 as the start, so half way to 10 is 8.
  Tween::moveLocalX(a, 10.0f, 1).setEase(Ease::Linear);
  // The given start wins over the later 6: half way from -10 to 10 is 0.
  Tween::moveLocalX(b, 10.0f, 1).setEase(Ease::Linear).from(-10.0f);
  a->transform().setLocalPosition({6, 0, 0});  // after the tween was made, before it ran
  b->transform().setLocalPosition({6, 0, 0});
  world.step(25);
  EXPECT_NEAR(a->transform().localPosition().x, 8.0f, 1e-3f);
  EXPECT_NEAR(b->transform().localPosition().x, 0.0f, 1e-3f);
}

TEST(TweenHooks, DriveAnyValueThroughGetterAndSetter) {
  TestWorld world{0.02f};
  Color color{1, 1, 1, 1};
  Vec2 size{100, 50};
  float alpha = 0;
  // Starts outside the range 2 to 4, so a setter that was not called would be noticed.
  float plain = -1;
  Tween::to([&] { return color; }, [&](Color c) { color = c; }, Color{0, 0, 1, 0}, 1).setEase(Ease::Linear);
  Tween::to([&] { return size; }, [&](Vec2 v) { size = v; }, Vec2{200, 150}, 1).setEase(Ease::Linear);
  // Lasts half as long as the others, so it has reached its end at the check while they are half
  // way.
  Tween::to([&] { return alpha; }, [&](float v) { alpha = v; }, 1.0f, 0.5f).setEase(Ease::Linear);
  Tween::value(2, 4, 1, [&](float v) { plain = v; }).setEase(Ease::Linear);
  // 0.5 s: red goes from 1 to 0 and is at 0.5, while blue is 1 at both ends and must not move.
  world.step(25);
  EXPECT_NEAR(color.r, 0.5f, 1e-4f);
  EXPECT_NEAR(color.b, 1.0f, 1e-4f);
  EXPECT_NEAR(color.a, 0.5f, 1e-4f);
  EXPECT_NEAR(size.x, 150, 1e-3f);
  EXPECT_NEAR(size.y, 100, 1e-3f);
  EXPECT_FLOAT_EQ(alpha, 1.0f);
  EXPECT_NEAR(plain, 3.0f, 1e-4f);
}

// The popup grow-in: 0 -> 1.1 in 0.3 s, then 1.0 in 0.1 s, as a sequence and as a completion chain.
class TweenScaleChain : public ::testing::TestWithParam<bool> {};

// Both forms must look the same from outside: the grow-in, the settling and a single completion.
// The parameter chooses the form.
TEST_P(TweenScaleChain, PassesThroughOnePointOneAndSettlesAtOne) {
  TestWorld world;  // 60 frames per second
  auto bg = world.create("bg");
  bg->transform().setLocalScale(0.0f);
  int done = 0;
  if (GetParam()) {
    Sequence::create()
        .append(Tween::scale(bg, 1.1f, 0.3f))
        .append(Tween::scale(bg, 1.0f, 0.1f))
        .onComplete([&] { ++done; });
  } else {
    // The second tween is made inside the first one's completion callback, so the manager has to
    // accept new tweens in the middle of its update.
    Tween::scale(bg, 1.1f, 0.3f).onComplete([&] { Tween::scale(bg, 1.0f, 0.1f).onComplete([&] { ++done; }); });
  }
  world.runFor(0.15f);
  EXPECT_NEAR(bg->transform().localScale().x, 1.1f * 0.7071068f, 1e-3f);  // default ease, half way
  world.runFor(0.15f);
  expectVec(bg->transform().localScale(), {1.1f, 1.1f, 1.1f});
  world.runFor(0.05f);
  // 0.35 s in, half way through the shrink. The exact value is left open; it just has to lie
  // between the two ends.
  float mid = bg->transform().localScale().x;
  EXPECT_LT(mid, 1.1f);
  EXPECT_GT(mid, 1.0f);
  EXPECT_EQ(done, 0);
  world.runFor(0.05f);
  expectVec(bg->transform().localScale(), {1, 1, 1});
  EXPECT_EQ(done, 1);
  // Half a second more, to show that the completion is not repeated.
  world.step(30);
  EXPECT_EQ(done, 1);
}

INSTANTIATE_TEST_SUITE_P(Forms, TweenScaleChain, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Sequence" : "CompletionChain"; });

// An endless tween does not complete, so its callback stays silent however many runs it makes.
TEST(TweenLoops, ForeverRestartsFromTheStartEveryRun) {
  TestWorld world{0.02f};
  auto obj = world.create("o");
  int completions = 0;
  TweenRef t = Tween::moveLocalX(obj, 1.0f, 0.5f).setEase(Ease::Linear).setLoops(-1).onComplete([&] { ++completions; });
  world.step(10);  // 0.2 s
  EXPECT_NEAR(obj->transform().localPosition().x, 0.4f, 1e-4f);
  // 30 steps are 0.6 s. The run started at 0.5, so 0.1 of 0.5 s has passed and x is 0.2.
  world.step(20);  // 0.6 s: 0.1 s into the second run, which starts again at 0
  EXPECT_NEAR(obj->transform().localPosition().x, 0.2f, 1e-4f);
  // 10.6 / 0.5 = 21.2: 21 finished runs and a fifth of the next. The tolerance is wider because
  // rounding adds up over 530 steps.
  world.step(500);  // 10.6 s
  EXPECT_NEAR(obj->transform().localPosition().x, 0.2f, 1e-3f);
  EXPECT_TRUE(t.isPlaying());
  EXPECT_EQ(t.completedLoops(), 21);
  EXPECT_EQ(completions, 0);
}

TEST(TweenLoops, AGivenCountRunsThatOftenThenCompletesOnce) {
  TestWorld world{0.02f};
  auto obj = world.create("o");
  int completions = 0;
  TweenRef t = Tween::moveLocalX(obj, 1.0f, 0.2f).setEase(Ease::Linear).setLoops(3).onComplete([&] { ++completions; });
  // Two runs take 0.4 s, and 0.1 of the next 0.2 s gives one half.
  world.step(25);  // 0.5 s: half way through the third run
  EXPECT_NEAR(obj->transform().localPosition().x, 0.5f, 1e-4f);
  EXPECT_EQ(completions, 0);
  world.step(5);
  // The last run keeps its end value instead of jumping back to 0.
  EXPECT_FLOAT_EQ(obj->transform().localPosition().x, 1.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(t.isActive());
}

TEST(TweenControls, PausePlayKillAndComplete) {
  TestWorld world{0.02f};
  auto a = world.create("a");
  auto b = world.create("b");
  auto c = world.create("c");
  int doneA = 0, doneB = 0, doneC = 0;
  TweenRef ta = Tween::moveLocalX(a, 1.0f, 1).setEase(Ease::Linear).onComplete([&] { ++doneA; });
  TweenRef tb = Tween::moveLocalX(b, 1.0f, 1).setEase(Ease::Linear).onComplete([&] { ++doneB; });
  TweenRef tc = Tween::moveLocalX(c, 1.0f, 1).setEase(Ease::Linear).onComplete([&] { ++doneC; });
  world.step(10);  // 0.2 s
  ta.pause();
  EXPECT_FALSE(ta.isPlaying());
  EXPECT_TRUE(ta.isActive());
  // A plain kill leaves the object at 0.2 and does not call the completion callback; kill(true) on
  // the next line does both the jump to the end and the call.
  tb.kill();
  tc.kill(true);
  EXPECT_FLOAT_EQ(c->transform().localPosition().x, 1.0f);  // completed at once
  EXPECT_EQ(doneC, 1);
  world.step(10);
  EXPECT_NEAR(a->transform().localPosition().x, 0.2f, 1e-4f);
  EXPECT_NEAR(b->transform().localPosition().x, 0.2f, 1e-4f);
  EXPECT_EQ(doneB, 0);
  EXPECT_FALSE(tb.isActive());
  // The paused 0.2 s do not count, so after ten more steps x is 0.4 and not 0.6.
  ta.play();
  world.step(10);
  EXPECT_NEAR(a->transform().localPosition().x, 0.4f, 1e-4f);
  // Brings the unpaused time to 1.2 s, past the end of the one-second move.
  world.step(40);
  EXPECT_EQ(doneA, 1);
  EXPECT_EQ(doneC, 1);
  // Calls on finished and empty handles do nothing.
  tb.restart();
  tc.play();
  TweenRef none;
  none.kill();
  // Setters on an empty handle must still return a handle, or the chain would break.
  none.setEase(Ease::Linear).pause();
  EXPECT_FALSE(none.isActive());
  // Shows that the restart above did not bring the killed tween back.
  world.step(10);
  EXPECT_NEAR(b->transform().localPosition().x, 0.2f, 1e-4f);
}

TEST(TweenKeepAlive, AKeptTweenStaysAfterCompletingAndRestartsFromItsStart) {
  TestWorld world{0.02f};
  auto btn = world.create("btn_startGame");
  btn->transform().setLocalPosition({0, -700, 0});
  int done = 0;
  // Without keepAlive the handle would go dead on completing and the restarts below would have
  // nothing to act on.
  TweenRef fly = Tween::moveLocal(btn, {0, -300, 0}, 0.4f).setEase(Ease::Linear).keepAlive().onComplete([&] { ++done; });
  TweenRef plain = Tween::moveLocalX(btn, 5.0f, 0.1f);
  world.step(25);
  EXPECT_FLOAT_EQ(btn->transform().localPosition().y, -300.0f);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(fly.isActive());
  EXPECT_TRUE(fly.isComplete());
  EXPECT_FALSE(fly.isPlaying());
  EXPECT_FALSE(plain.isActive());  // not kept: gone after completing

  // Moved away from both ends, so the next check can pass just if restart itself writes the start
  // value.
  btn->transform().setLocalPosition({0, 40, 0});
  // Uses the start taken on the first run, -700, and does not read the present 40.
  fly.restart();
  EXPECT_FLOAT_EQ(btn->transform().localPosition().y, -700.0f);  // back at its start at once
  EXPECT_TRUE(fly.isPlaying());
  // 0.2 of 0.4 s: half way from -700 to -300.
  world.step(10);
  EXPECT_NEAR(btn->transform().localPosition().y, -500.0f, 1e-3f);
  fly.pause();  // a later visit to another tab
  world.step(30);
  EXPECT_NEAR(btn->transform().localPosition().y, -500.0f, 1e-3f);
  // A restart from a paused middle begins again at -700 and needs the full 0.4 s.
  fly.restart();
  world.step(20);
  EXPECT_FLOAT_EQ(btn->transform().localPosition().y, -300.0f);
  // Two and not three: the run that was paused and restarted did not complete.
  EXPECT_EQ(done, 2);
}

TEST(TweenTarget, DiesWithItsObjectAndNeverTouchesItAfter) {
  TestWorld world{0.02f};
  auto obj = world.create("arrow");
  // destroy ends the object for the game, but this shared pointer keeps its memory, so later
  // writes to it can be detected.
  std::shared_ptr<GameObject> held = obj.weak().lock();  // keeps the memory to look at after the teardown
  int completions = 0, sets = 0;
  TweenRef move = Tween::moveLocal(obj, {0, 0, 10}, 1).setEase(Ease::Linear).onComplete([&] { ++completions; });
  // Built from a getter and setter, this tween has no object of its own. setTarget ties its life
  // to obj.
  TweenRef hook = Tween::to([] { return 0.0f; }, [&](float) { ++sets; }, 1.0f, 1).setTarget(obj.get());
  Sequence seq = Sequence::create().append(Tween::scale(obj, 2.0f, 1)).appendCallback([&] { ++completions; });
  world.step(10);
  // If the setter had not run before the teardown, an unchanged count afterwards would prove
  // nothing.
  ASSERT_GT(sets, 0);
  GameObject::destroy(obj);
  int setsAtDestroy = sets;
  Vec3 posAtDestroy = held->transform().localPosition();
  Vec3 scaleAtDestroy = held->transform().localScale();
  // 1.2 s, longer than each of the tweens, so one that had survived would have moved the object
  // and completed.
  world.step(60);
  EXPECT_FALSE(obj.valid());
  EXPECT_FALSE(move.isActive());
  EXPECT_FALSE(hook.isActive());
  EXPECT_FALSE(seq.isActive());
  EXPECT_EQ(sets, setsAtDestroy);
  EXPECT_EQ(completions, 0);
  expectVec(held->transform().localPosition(), posAtDestroy, 0);
  expectVec(held->transform().localScale(), scaleAtDestroy, 0);
  // The handles being inactive is not enough: the manager must have let go of the tweens and the
  // sequence as well.
  EXPECT_EQ(TweenManager::get().activeCount(), 0u);
}

TEST(TweenTarget, KillTweensOfStopsOnlyThatObjectsTweens) {
  TestWorld world{0.02f};
  auto a = world.create("a");
  auto b = world.create("b");
  TweenRef ta1 = Tween::moveLocalX(a, 1.0f, 1);
  TweenRef ta2 = Tween::scale(a, 2.0f, 1);
  TweenRef tb = Tween::moveLocalX(b, 1.0f, 1);
  world.step(5);
  // Returns how many tweens were stopped. Asking again gives 0, and so does a null object.
  EXPECT_EQ(Tween::killTweensOf(a.get()), 2);
  EXPECT_FALSE(ta1.isActive());
  EXPECT_FALSE(ta2.isActive());
  EXPECT_TRUE(tb.isActive());
  EXPECT_EQ(Tween::killTweensOf(a.get()), 0);
  EXPECT_EQ(Tween::killTweensOf(nullptr), 0);
}

TEST(TweenBadInput, NoObjectOrNonFiniteDurationIsLoggedAndHarmless) {
  TestWorld world{0.02f};
  GameObject* missing = nullptr;
  // The refused tween gives back an empty handle, on which the usual chain of setters still has to
  // work.
  TweenRef t = Tween::moveLocal(missing, {1, 1, 1}, 1).onComplete([] {}).setLoops(-1);
  EXPECT_FALSE(t.valid());
  EXPECT_EQ(world.log().count("tween moveLocal: no object to tween"), 1u);

  auto obj = world.create("o");
  // Unlike a missing object, a bad duration does not refuse the tween; it is logged and run with
  // length zero.
  TweenRef nan = Tween::moveLocalX(obj, 4.0f, std::nanf(""));
  EXPECT_EQ(world.log().count("tween moveLocalX: duration is not a finite number"), 1u);
  world.step();
  EXPECT_FLOAT_EQ(obj->transform().localPosition().x, 4.0f);  // a zero-length tween lands at once

  // A scale tween cannot start from a Vec2, so this is logged instead of being converted.
  Tween::scale(obj, 2.0f, 1).from(Vec2{1, 1});
  EXPECT_EQ(world.log().count("tween from(): the value is not of the tweened kind"), 1u);
}

TEST(TweenCallbacks, AThrowingCallbackIsLoggedAndTheFrameGoesOn) {
  TestWorld world{0.02f};
  auto obj = world.create("o");
  Tween::moveLocalX(obj, 1.0f, 0.1f).onComplete([] { throw std::runtime_error("boom"); });
  // Ends at 0.2 s, after the callback throws at about 0.1 s, so it can reach 1 just if the
  // exception did not stop the updates.
  TweenRef other = Tween::moveLocalY(obj, 1.0f, 0.2f);
  world.step(15);
  EXPECT_EQ(world.log().count("exception in tween completion callback: boom"), 1u);
  EXPECT_FLOAT_EQ(obj->transform().localPosition().y, 1.0f);
}

}  // namespace

namespace {

TEST(TweenLifetime, AFinishedTweenFreesWhatItsCallbackHolds) {
  TestWorld world{0.02f};
  auto obj = world.create("o");
  // A weak pointer watches the tween without keeping it alive.
  std::weak_ptr<detail::TweenCore> weak;
  {
    // The hero keeps its turn tween in a field that its own callback uses.
    auto field = std::make_shared<TweenRef>();
    *field = Tween::moveLocalX(obj, 1.0f, 0.1f).onComplete([field] { field->pause(); });
    // The callback holds field, and field refers to the tween that owns the callback. After this
    // block the callback is what still keeps field.
    weak = field->core();
  }
  world.step(10);
  // The tween expires because finishing lets go of the callback; a callback kept any longer could
  // hold its own tween in a circle.
  EXPECT_TRUE(weak.expired());
}

}  // namespace
