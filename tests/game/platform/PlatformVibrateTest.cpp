// The desktop route of vibrate(): without an activity the pulse goes to a gamepad, through the
// same switch and 0.04 s throttle as the phone's; with no gamepad nothing happens.
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/input.h"
#include "game/platform/Platform_Android.h"
#include "tests/game/shell/ShellTestSupport.h"

namespace {

class PlatformVibrateTest : public shell_test::ShellTest {
protected:
  PlatformVibrateTest() : ShellTest(0.01f) {}
  Platform_Android* bridge() {
    auto* p = dynamic_cast<Platform_Android*>(PlatformUtil::getInstance());
    p->init();
    return p;
  }
  // A stand-in pad that counts what it was asked to do.
  void plugPad(Platform_Android* p, bool takesIt = true) {
    p->callRumble = [this, takesIt](int ms) {
      rumbles.push_back(ms);
      return takesIt;
    };
  }
  std::vector<int> rumbles;
};

TEST_F(PlatformVibrateTest, WithoutAPadNothingShakesAndTheThrottleStaysOpen) {
  ASSERT_EQ(fh::Input::gamepadCount(), 0) << "a test machine has no gamepad";
  EXPECT_FALSE(fh::Input::rumble(0.5f, 0.5f, 30));
  auto* p = bridge();
  ASSERT_EQ(p->activity, nullptr);
  p->vibrate();  // the engine's own route: no pad
  EXPECT_TRUE(p->canVibrate);
  plugPad(p, false);  // a pad without motors refuses
  p->vibrate();
  EXPECT_EQ(rumbles, std::vector<int>{30});
  EXPECT_TRUE(p->canVibrate) << "nothing shook, so the next hit may try again at once";
  p->vibrate();
  EXPECT_EQ(rumbles.size(), 2u);
}

TEST_F(PlatformVibrateTest, APadGetsThirtyMillisecondsAndHitsWithinPointZeroFourSecondsAreDropped) {
  auto* p = bridge();
  plugPad(p);
  struct Step {
    int framesBefore;  // 0.01 s frames since the previous call
    size_t rumblesAfter;
  };
  // 0.02 s after a pulse: dropped; 0.05 s after: a pulse; 0.1 s after: a pulse.
  for (Step s : {Step{0, 1}, Step{2, 1}, Step{3, 2}, Step{10, 3}}) {
    world->step(s.framesBefore);
    p->vibrate();
    EXPECT_EQ(rumbles.size(), s.rumblesAfter) << "after " << s.framesBefore << " frames";
  }
  for (int ms : rumbles) EXPECT_EQ(ms, 30);
}

TEST_F(PlatformVibrateTest, SwitchedOffInTheSettingsThePadNeverShakes) {
  auto* p = bridge();
  plugPad(p);
  UserData::getInstance()->setIsOpenVibrate(false);
  p->vibrate();
  world->step(10);
  p->vibrate();
  EXPECT_TRUE(rumbles.empty());
}

TEST_F(PlatformVibrateTest, WithAnActivityThePhoneVibratesAndThePadIsLeftAlone) {
  auto* p = bridge();
  plugPad(p);
  int activity = 0, phone = 0;
  p->activity = &activity;
  p->callVibrate = [&](void*, int ms) {
    EXPECT_EQ(ms, 30);
    ++phone;
  };
  p->vibrate();
  EXPECT_EQ(phone, 1);
  EXPECT_TRUE(rumbles.empty());
}

}  // namespace
