// Named delayed and repeating calls.
#include <gtest/gtest.h>

#include "probes.h"
#include "support/harness.h"

using namespace fh;
using namespace fh::test;

namespace {
// Counts entries equal to the whole text, not those containing it. The comparison binds tighter
// than +=, so a match adds 1 and anything else 0.
int count(const std::string& e) {
  int n = 0;
  for (auto& j : journal()) n += j == e;
  return n;
}
}  // namespace

class Invokes : public ::testing::Test {
protected:
  void SetUp() override { journal().clear(); }
  // Frames last 0.02 s, so the delays in these tests can be read as frame counts: 0.1 s is five
  // frames.
  TestWorld world{0.02f};
};

TEST_F(Invokes, OnceAfterTheDelay) {
  auto* p = world.create("a")->addComponent<Probe>();
  p->invoke("onInvokeOnce", 0.1f);
  EXPECT_TRUE(p->isInvoking("onInvokeOnce"));
  world.step(4);  // 0.08 s
  EXPECT_EQ(count("a.once"), 0);
  world.step(1);  // 0.10 s
  EXPECT_EQ(count("a.once"), 1);
  EXPECT_FALSE(p->isInvoking("onInvokeOnce"));
  world.step(10);
  EXPECT_EQ(count("a.once"), 1);
}

TEST_F(Invokes, RepeatingWithFirstDelayAndPeriodCatchesUpOnLongFrames) {
  auto* p = world.create("a")->addComponent<Probe>();
  p->invokeRepeating("onInvokeTick", 0.1f, 0.05f);
  world.runFor(0.1f);
  EXPECT_EQ(count("a.tick"), 1);
  world.runFor(0.2f);
  // By 0.3 s the calls due are those at 0.1, 0.15, 0.2, 0.25 and 0.3. A call due just as a frame
  // ends belongs to that frame.
  EXPECT_EQ(count("a.tick"), 5);
  world.engine().step(0.2f);  // one long frame spans four periods
  // The long frame runs from 0.3 to 0.5 s and makes up the calls at 0.35, 0.4, 0.45 and 0.5, so 5
  // becomes 9.
  EXPECT_EQ(count("a.tick"), 9);
}

TEST_F(Invokes, CancelByNameOrAllAndScheduleAgain) {
  auto* p = world.create("a")->addComponent<Probe>();
  p->invokeRepeating("onInvokeTick", 0, 0.02f);
  // Due at 0.3 s, which is fifteen frames. The cancel below comes after five, so this call is
  // still pending when everything is dropped.
  p->invoke("onInvokeOnce", 0.3f);
  world.step(2);
  int ticks = count("a.tick");
  EXPECT_GT(ticks, 0);
  p->cancelInvoke("onInvokeTick");
  EXPECT_FALSE(p->isInvoking("onInvokeTick"));
  EXPECT_TRUE(p->isInvoking("onInvokeOnce"));
  world.step(3);
  EXPECT_EQ(count("a.tick"), ticks);
  // Replacing: cancel, then schedule anew with another timing.
  p->invokeRepeating("onInvokeTick", 0.1f, 1);
  // Without a name this drops every pending call of the component, here the new repeating one and
  // the single call from above.
  p->cancelInvoke();
  EXPECT_FALSE(p->isInvoking());
  // Twenty frames add 0.4 s and bring the clock to 0.5 s, past the time of both cancelled calls,
  // so a survivor would show in the counts.
  world.step(20);
  EXPECT_EQ(count("a.tick"), ticks);
  EXPECT_EQ(count("a.once"), 0);
}

TEST_F(Invokes, EndWithTheirComponent) {
  auto obj = world.create("a");
  auto* p = obj->addComponent<Probe>();
  p->invokeRepeating("onInvokeTick", 0.02f, 0.02f);
  world.step(2);
  int ticks = count("a.tick");
  GameObject::destroy(obj);
  world.step();
  world.step(5);
  // The object lives on until the end of the frame that destroys it, so one more tick may still
  // come in that frame.
  EXPECT_LE(count("a.tick"), ticks + 1);
  EXPECT_EQ(world.scene().pendingInvokeCount(), 0u);
}

TEST_F(Invokes, RunWhileDisabledLikeAnyTimer) {
  auto* p = world.create("a")->addComponent<Probe>();
  p->invoke("onInvokeOnce", 0.04f);
  p->setEnabled(false);
  // The call is due after two frames; the third leaves room for rounding.
  world.step(3);
  EXPECT_EQ(count("a.once"), 1);
}

TEST_F(Invokes, AnUnknownHandlerIsLoggedOnce) {
  auto* p = world.create("a")->addComponent<Probe>();
  p->invokeRepeating("onInvokeMissing", 0, 0.02f);
  world.step(5);
  // Over five frames the call would come due again and again. One log line shows that it is
  // dropped at the first failed lookup, and isInvoking confirms it.
  EXPECT_EQ(world.log().count("onInvokeMissing"), 1u);
  EXPECT_FALSE(p->isInvoking("onInvokeMissing"));
}

TEST(Handlers, SendMessageReachesEveryPublisherWithItsArgument) {
  TestWorld world;
  auto obj = world.create("hero");
  auto* p = obj->addComponent<Probe>();
  auto* e = obj->addComponent<Echo>();
  // The result is the number of components that handled the message: Probe and Echo both publish
  // onAtk, while onSay below reaches Probe alone.
  EXPECT_EQ(obj->sendMessage("onAtk", Value(2)), 2);
  EXPECT_EQ(p->lastInt, 2);
  EXPECT_EQ(e->atks, 1) << "a handler without argument ignores it";
  EXPECT_EQ(obj->sendMessage("onSay", Value("hi")), 1);
  EXPECT_EQ(p->lastString, "hi");
  EXPECT_EQ(obj->sendMessage("noSuchHandler"), 0);
  // A handler that throws still counts as reached, and its exception is logged instead of leaving
  // sendMessage.
  EXPECT_EQ(obj->sendMessage("onThrow"), 1);
  EXPECT_TRUE(world.log().contains("exception in Probe.onThrow on 'hero': boom"));
}

TEST(Handlers, DerivedClassesInheritHandlersAndFields) {
  TestWorld world;
  auto obj = world.create("o");
  auto* lp = obj->addComponent<LoudProbe>();
  EXPECT_TRUE(lp->hasHandler("onAtk"));
  lp->hp = 7;
  lp->volume = 3;
  EXPECT_EQ(lp->readField("hp").asInt(), 7);
  EXPECT_EQ(lp->readField("volume").asInt(), 3);
  // An unknown field name gives a none value, not a failure.
  EXPECT_TRUE(lp->readField("nope").isNone());
  EXPECT_EQ(obj->getComponent<Probe>(), lp) << "found by its base class";
  EXPECT_EQ(obj->getComponent("Probe"), lp) << "and by its base class's name";
  EXPECT_TRUE(lp->classInfo().isA(Probe::staticClass()));
}

TEST_F(Invokes, AZeroPeriodRunsOnceAFrame) {
  auto* p = world.create("a")->addComponent<Probe>();
  // Catching up period by period would never end here, since adding 0 does not move the due time
  // past the frame. A zero period therefore means one call a frame, four in four frames.
  p->invokeRepeating("onInvokeTick", 0, 0);
  world.step(4);
  EXPECT_EQ(count("a.tick"), 4);
}

// The scene clock moves at the start of the frame: a call scheduled from inside update() counts
// its delay from this frame's time, not the previous one's.
TEST(InvokeClock, ADelayScheduledFromUpdateCountsFromThisFrame) {
  // This test does not use the Invokes fixture, so it empties the shared journal itself.
  journal().clear();
  TestWorld world(0.1f);  // ten frames a second
  auto* p = world.create("a")->addComponent<Probe>();
  double scheduledAt = -1;
  p->onUpdate = [&](Probe& self) {
    // Schedules once, on the first update at or after 0.1 s. The small margin keeps rounding in
    // the clock from pushing that to the next frame.
    if (scheduledAt >= 0 || Time::time() < 0.1 - 1e-6) return;
    scheduledAt = Time::time();
    self.invoke("onInvokeOnce", 0.5f);
  };
  double firedAt = -1;
  // Twelve frames cover 1.2 s, twice the expected time, so the loop ends even if the call never
  // comes.
  for (int i = 0; i < 12 && firedAt < 0; ++i) {
    world.step();
    if (count("a.once") > 0) firedAt = world.engine().time();
  }
  EXPECT_NEAR(scheduledAt, 0.1, 1e-6);
  // The delay runs from 0.1 s to 0.6 s; counted from the previous frame's time it would end at 0.5
  // s.
  EXPECT_NEAR(firedAt, 0.6, 1e-6) << "0.5 s after the frame that asked";
}
