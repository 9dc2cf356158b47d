/*
 * Runs the timer service inside a test world and checks which delayed callbacks run, in what frame
 * and in what order. A test registers an event name, queues callbacks under it with delayTime()
 * and steps the world; record() builds callbacks that append a label to fired, so that list shows
 * both the runs and their order. Time moves only through world.step(), 0.25 s at a time. Other
 * tests follow the service object itself through scene clears, destruction and a change of world.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "game/common/TimerUtil.h"
#include "support/harness.h"

namespace {

// Frame time 0.25 s: exactly representable, so elapsed times add up without drift.
class TimerUtilTest : public ::testing::Test {
protected:
  // Declared before timer because members are built in declaration order: getInstance() has to
  // find this world in place to put the service into its scene.
  fh::test::TestWorld world{0.25f};
  TimerUtil* timer = TimerUtil::getInstance();
  std::vector<std::string> fired;

  // The callback keeps its own copy of the label but only a pointer to the fixture, so it may run
  // in a later frame as long as the fixture lives.
  TimerUtil::OnCallBack record(std::string what) {
    return [this, what] { fired.push_back(what); };
  }
};

TEST_F(TimerUtilTest, ServiceLivesOnAPersistentObjectNamedTimerUtil) {
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(TimerUtil::getInstance(), timer);
  fh::GameObject* obj = fh::GameObject::find("TimerUtil");
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->getComponent<TimerUtil>(), timer);
  EXPECT_TRUE(obj->persistent());
}

TEST_F(TimerUtilTest, SurvivesASceneClearWithItsTimers) {
  // A plain object beside the service, whose handle must turn false after the clear. Without it
  // the test could not tell a working clear from one that removes nothing.
  auto other = world.create("Level");
  timer->registerEvent("a");
  timer->delayTime("a", 0.5f, record("a"));
  world.scene().clearNonPersistent();
  world.step();
  EXPECT_FALSE(other);
  EXPECT_EQ(TimerUtil::getInstance(), timer);
  EXPECT_EQ(fh::GameObject::find("TimerUtil"), &timer->gameObject());
  world.step();
  EXPECT_EQ(fired, std::vector<std::string>{"a"});
}

TEST_F(TimerUtilTest, AGoneObjectIsReplacedByAFreshService) {
  // The raw timer pointer is no longer usable once the object is gone, so from the step on the
  // test relies on this handle, which turns false, and on the pointer fetched anew.
  auto old = timer->ref<TimerUtil>();
  timer->registerEvent("a");
  fh::GameObject::destroy(&timer->gameObject());
  world.step();
  EXPECT_FALSE(old);
  EXPECT_FALSE(TimerUtil::s_instance);

  TimerUtil* fresh = TimerUtil::getInstance();
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->formList.empty());
  EXPECT_EQ(fh::GameObject::find("TimerUtil"), &fresh->gameObject());
}

// A plain TEST, since the fixture would already hold a world of its own. The inner block ends the
// first world before the second one is built.
TEST(TimerUtilEngineTest, EachEngineGetsItsOwnService) {
  fh::Ref<TimerUtil> first;
  {
    fh::test::TestWorld world;
    first = TimerUtil::getInstance()->ref<TimerUtil>();
    first->registerEvent("a");
  }
  EXPECT_FALSE(first);
  fh::test::TestWorld world;
  TimerUtil* second = TimerUtil::getInstance();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->gameObject().scene(), &world.scene());
  EXPECT_TRUE(second->formList.empty());
}

// Frames end at 0.25, 0.5 and 0.75 s, so the delays 0, 0.5 and 0.6 expire in frames one, two and
// three.
TEST_F(TimerUtilTest, ExpiresInTheFirstFrameItsElapsedTimeReachesTheEnd) {
  timer->registerEvent("a");
  timer->delayTime("a", 0, record("zero"));
  timer->delayTime("a", 0.5f, record("half"));
  timer->delayTime("a", 0.6f, record("later"));
  world.step();
  EXPECT_EQ(fired, std::vector<std::string>{"zero"});
  world.step();  // 0.5 reached exactly
  EXPECT_EQ(fired, (std::vector<std::string>{"zero", "half"}));
  ASSERT_EQ(timer->timerDataList.size(), 1u);
  // The one timer left is "later": two frames of 0.25 s make 0.5, still short of its 0.6.
  EXPECT_FLOAT_EQ(timer->timerDataList[0].curTime, 0.5f);
  world.step();
  EXPECT_EQ(fired, (std::vector<std::string>{"zero", "half", "later"}));
  EXPECT_TRUE(timer->timerDataList.empty());
}

// Timer 1 has run 0.25 of its 0.5 s when 3 and 4 are added with 0.25 s each, so all three end in
// the second frame. They run from the back of the list: 4, 3, 1.
TEST_F(TimerUtilTest, SameFrameExpiriesRunNewestFirst) {
  timer->registerEvent("a");
  timer->registerEvent("b");
  timer->delayTime("a", 0.5f, record("1"));   // oldest, expires with the others
  timer->delayTime("b", 0.25f, record("2"));  // added later, expires earlier
  world.step();
  timer->delayTime("a", 0.25f, record("3"));
  timer->delayTime("b", 0.25f, record("4"));
  world.step();
  EXPECT_EQ(fired, (std::vector<std::string>{"2", "4", "3", "1"}));
}

TEST_F(TimerUtilTest, CallbackTimersWaitForTheNextFrame) {
  timer->registerEvent("a");
  // The inner timer has no delay either, so nothing but the rule under test keeps it out of the
  // frame that runs the outer one.
  timer->delayTime("a", 0, [&] {
    fired.push_back("outer");
    timer->delayTime("a", 0, record("inner"));
  });
  world.step();
  EXPECT_EQ(fired, std::vector<std::string>{"outer"});
  ASSERT_EQ(timer->timerDataList.size(), 1u);
  // Still 0 because the frame that added the timer did not advance it.
  EXPECT_EQ(timer->timerDataList[0].curTime, 0.0f);
  world.step();
  EXPECT_EQ(fired, (std::vector<std::string>{"outer", "inner"}));
}

// What happens to the event name before a 0.5 s timer of "a" expires.
struct EventCase {
  // Becomes the suffix of the gtest name, so it must be unique and made of letters, digits or
  // underscores.
  const char* label;
  std::vector<std::string> ops;  // "+x" registers x, "-x" cancels x
  bool runs;
};

// gtest finds this through the argument type and prints the label instead of the raw bytes of the
// struct.
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.label; }

class TimerUtilEventTest : public TimerUtilTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(TimerUtilEventTest, CallbackRunsOnlyIfItsNameIsRegisteredAtExpiry) {
  const EventCase& c = GetParam();
  // Queued before any name is registered: delayTime() takes the timer regardless, and the name
  // counts at expiry. The first step uses up 0.25 of the 0.5 s, so the operations fall between
  // start and expiry.
  timer->delayTime("a", 0.5f, record("a"));
  world.step();
  for (const std::string& op : c.ops) {
    if (op[0] == '+') timer->registerEvent(op.substr(1));
    else timer->cancelEvent(op.substr(1));
  }
  world.step();
  EXPECT_EQ(fired.size(), c.runs ? 1u : 0u);
  EXPECT_EQ(world.log().contains("定时器回调事件过期：a"), !c.runs);
  EXPECT_TRUE(timer->timerDataList.empty());  // dropped either way
}

INSTANTIATE_TEST_SUITE_P(TimerUtil, TimerUtilEventTest,
                         ::testing::Values(EventCase{"Registered", {"+a"}, true},
                                           EventCase{"NeverRegistered", {}, false},
                                           EventCase{"OtherName", {"+b"}, false},
                                           EventCase{"Cancelled", {"+a", "-a"}, false},
                                           EventCase{"ReRegistered", {"+a", "-a", "+a"}, true},
                                           EventCase{"TwiceThenCancelledOnce", {"+a", "+a", "-a"}, false},
                                           EventCase{"OtherCancelled", {"+a", "+b", "-b"}, true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(TimerUtilTest, EventNamesAreKeptOnceAndLogged) {
  timer->registerEvent("a");
  timer->registerEvent("b");
  timer->registerEvent("a");
  EXPECT_EQ(timer->formList, (std::vector<std::string>{"a", "b"}));
  // Both calls for "a" are logged although the second adds nothing to the list.
  EXPECT_EQ(world.log().count("注册定时器事件：a"), 2u);
  timer->formList.push_back("a");  // even a duplicate put in by hand goes with one cancel
  timer->cancelEvent("a");
  EXPECT_EQ(timer->formList, std::vector<std::string>{"b"});
  EXPECT_TRUE(world.log().contains("取消定时器事件：a"));
  EXPECT_FALSE(timer->checkCanBack("a"));
  EXPECT_TRUE(timer->checkCanBack("b"));
}

TEST_F(TimerUtilTest, ACancelledNameSilencesEveryTimerItOwns) {
  timer->registerEvent("a");
  timer->registerEvent("b");
  timer->delayTime("a", 0.25f, record("a1"));
  timer->delayTime("b", 0.25f, record("b"));
  timer->delayTime("a", 0.25f, record("a2"));
  timer->cancelEvent("a");
  world.step();
  EXPECT_EQ(fired, std::vector<std::string>{"b"});
  // One message for each dropped timer, not one for each name.
  EXPECT_EQ(world.log().count("定时器回调事件过期：a"), 2u);
}

// With the newest run first, the throwing callback comes first, then the null one, then "oldest".
// Seeing "oldest" in fired therefore shows that neither of the other two ended the loop.
TEST_F(TimerUtilTest, MissingOrFailingCallbacksDoNotStopTheOthers) {
  timer->registerEvent("a");
  timer->delayTime("a", 0, record("oldest"));
  timer->delayTime("a", 0, nullptr);
  timer->delayTime("a", 0, [] { throw std::runtime_error("boom"); });
  world.step();
  EXPECT_EQ(fired, std::vector<std::string>{"oldest"});
  EXPECT_TRUE(timer->timerDataList.empty());
  EXPECT_TRUE(world.log().contains("boom"));
  EXPECT_FALSE(world.log().contains("定时器回调事件过期"));
}

}  // namespace
