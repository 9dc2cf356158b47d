// The network-wait overlay of the start scene: hidden at first, shown by a request, hidden by an
// answer or after 3 s.
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "tests/game/shell/ShellTestSupport.h"

namespace {

class NetLoadingTest : public shell_test::ShellTest {
protected:
  NetLoadingTest() : ShellTest(0.05f) {}
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_NE(buildStart(), nullptr);
    overlay = world->find("NetLoading");
    ASSERT_NE(overlay, nullptr);
  }
  fh::GameObject* overlay = nullptr;
};

TEST_F(NetLoadingTest, StartsHiddenAndPublished) {
  EXPECT_FALSE(overlay->activeSelf());
  ASSERT_TRUE(NetLoading::s_instance);
  EXPECT_EQ(&NetLoading::s_instance->gameObject(), overlay);
  // Its own canvas keeps it over every screen, those shown after it included.
  auto* own = overlay->getComponent<fh::Canvas>();
  ASSERT_NE(own, nullptr);
  EXPECT_GT(own->sortOrder, Global::s_instance->canvas_high->getComponent<fh::Canvas>()->sortOrder);
}

TEST_F(NetLoadingTest, WithoutAnAnswerItHidesAfterThreeSeconds) {
  NetLoading::s_instance->show();
  EXPECT_TRUE(overlay->activeSelf());
  world->step(59);  // 2.95 s
  EXPECT_TRUE(overlay->activeSelf());
  world->step(1);
  EXPECT_FALSE(overlay->activeSelf());
}

TEST_F(NetLoadingTest, AnAnswerHidesItAtOnce) {
  NetLoading::s_instance->show();
  world->step(20);  // 1 s
  NetLoading::s_instance->close();
  EXPECT_FALSE(overlay->activeSelf());
}

TEST_F(NetLoadingTest, AnEarlierRequestsTimeoutStillHidesALaterOne) {
  NetLoading::s_instance->show();
  world->step(40);  // 2 s
  NetLoading::s_instance->show();
  world->step(20);  // 3 s: the first request's close
  EXPECT_FALSE(overlay->activeSelf());
}

}  // namespace
