// The platform bridge on the desktop: its default answers, and the vibration switch and throttle.
#include <gtest/gtest.h>

#include "game/platform/AdUtil.h"
#include "game/platform/Platform_Android.h"
#include "tests/game/shell/ShellTestSupport.h"

namespace {

// Runs the desktop bridge in a world that advances 0.01 s a step and counts its vibration pulses.
// bridge() fetches the shared instance, initialises it and puts in a fake activity and a counting
// hook, so a test sees the pulses that get past the settings switch and the throttle. The throttle
// reopens on world time, so a test has to step the world between two pulses it wants counted.
class PlatformUtilTest : public shell_test::ShellTest {
protected:
  PlatformUtilTest() : ShellTest(0.01f) {}
  // The bridge with a stand-in activity whose pulses are counted.
  Platform_Android* bridge() {
    auto* p = dynamic_cast<Platform_Android*>(PlatformUtil::getInstance());
    p->init();
    p->activity = &fakeActivity;
    p->callVibrate = [this](void* activity, int ms) {
      EXPECT_EQ(activity, &fakeActivity);
      EXPECT_EQ(ms, 30);
      ++pulses;
    };
    return p;
  }
  int fakeActivity = 0;
  int pulses = 0;
};

TEST_F(PlatformUtilTest, TheDesktopBridgeGivesTheDefaults) {
  PlatformUtil* p = PlatformUtil::getInstance();
  EXPECT_EQ(p, PlatformUtil::getInstance());
  ASSERT_NE(dynamic_cast<Platform_Android*>(p), nullptr);
  p->init();
  EXPECT_TRUE(logged("Platform_Android.init"));
  EXPECT_EQ(p->getTotalRam(), 2000000000LL);
  EXPECT_EQ(p->getCountryZipCode(), "US");
  EXPECT_EQ(p->getCPUInfo(), "0-0");
  EXPECT_EQ(p->getDeviceModel(), "unknown-android");
  EXPECT_EQ(p->getApiLevel(), 0);

  // The plain base class gives other values, so the RAM, CPU and model answers above come from the
  // Android bridge's own overrides.
  PlatformUtil base;
  EXPECT_EQ(base.getTotalRam(), 8000000000LL);
  EXPECT_EQ(base.getCPUInfo(), "0_0");
  EXPECT_EQ(base.getDeviceModel(), "unknown");
}

TEST_F(PlatformUtilTest, WithoutAnActivityNothingVibrates) {
  auto* p = bridge();
  p->activity = nullptr;
  p->vibrate();
  world->step(10);
  p->vibrate();
  EXPECT_EQ(pulses, 0);
  // No step follows the second call, so a throttle closed by it would still read false here: a
  // call without an activity leaves it open.
  EXPECT_TRUE(p->canVibrate);
}

TEST_F(PlatformUtilTest, PulsesWithinPointZeroFourSecondsAreDropped) {
  auto* p = bridge();
  p->vibrate();
  world->step(2);  // 0.02 s
  p->vibrate();
  EXPECT_EQ(pulses, 1);
  EXPECT_FALSE(p->canVibrate);
  world->step(3);  // 0.05 s: the throttle has opened again
  EXPECT_TRUE(p->canVibrate);
  p->vibrate();
  EXPECT_EQ(pulses, 2);
  world->step(10);  // 0.1 s later
  p->vibrate();
  EXPECT_EQ(pulses, 3);
}

TEST_F(PlatformUtilTest, SwitchedOffInTheSettingsItNeverVibrates) {
  auto* p = bridge();
  UserData::getInstance()->setIsOpenVibrate(false);
  // Each round lasts 0.1 s, longer than the throttle, so the switch alone accounts for the missing
  // pulses.
  for (int i = 0; i < 5; ++i) {
    p->vibrate();
    world->step(10);
  }
  EXPECT_EQ(pulses, 0);
  UserData::getInstance()->setIsOpenVibrate(true);
  p->vibrate();
  EXPECT_EQ(pulses, 1);
}

TEST_F(PlatformUtilTest, ABridgeGoneBeforeItsThrottleEndsIsNotTouched) {
  auto* p = bridge();
  p->vibrate();
  PlatformUtil::s_instance.reset();
  world->step(10);  // the pending timer runs and must not reach the freed bridge
  EXPECT_FALSE(logged("exception"));
  // The reset makes bridge() set up a new instance, whose hook adds to the same counter: one old
  // pulse and one new make 2.
  bridge()->vibrate();
  EXPECT_EQ(pulses, 2) << "a new bridge is not held back by the old one's throttle";
}

TEST(AdUtil, AskingForAVideoIsRefusedWithoutRunningTheCallback) {
  bool called = false;
  EXPECT_FALSE(AdUtil::showVideoAd(nullptr, [&](bool) { called = true; }, "复活"));
  EXPECT_FALSE(called);
}

}  // namespace
