// Easing curves at sample points.
#include <gtest/gtest.h>

#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "support/harness.h"

using namespace fh;

namespace {

// One curve's expected progress at a quarter, half and three quarters of its time. The ends are
// the same for each curve and stand in the test.
struct EaseCase {
  Ease ease;
  float at25, at50, at75;
};

class EaseSamples : public ::testing::TestWithParam<EaseCase> {};

// The table holds rounded decimals, so the inner points get a tolerance: InSine at 0.5 is 1 -
// cos(45°), about 0.2928932. The ends must be 0 and 1 to float precision, or a finished tween
// would miss its target.
TEST_P(EaseSamples, MatchTheCurveAndKeepTheEnds) {
  const EaseCase& c = GetParam();
  EXPECT_FLOAT_EQ(evaluateEase(c.ease, 0.0f), 0.0f);
  EXPECT_NEAR(evaluateEase(c.ease, 0.25f), c.at25, 1e-5f);
  EXPECT_NEAR(evaluateEase(c.ease, 0.5f), c.at50, 1e-5f);
  EXPECT_NEAR(evaluateEase(c.ease, 0.75f), c.at75, 1e-5f);
  EXPECT_FLOAT_EQ(evaluateEase(c.ease, 1.0f), 1.0f);
  // Progress outside 0..1 is clamped, so no curve overshoots.
  EXPECT_FLOAT_EQ(evaluateEase(c.ease, -0.5f), 0.0f);
  EXPECT_FLOAT_EQ(evaluateEase(c.ease, 1.5f), 1.0f);
}

// easeName supplies the test names, so it must return a distinct, valid identifier for each curve.
INSTANTIATE_TEST_SUITE_P(All, EaseSamples,
                         ::testing::Values(EaseCase{Ease::Linear, 0.25f, 0.5f, 0.75f},
                                           EaseCase{Ease::InSine, 0.0761205f, 0.2928932f, 0.6173166f},
                                           EaseCase{Ease::OutSine, 0.3826834f, 0.7071068f, 0.9238795f},
                                           EaseCase{Ease::InOutSine, 0.1464466f, 0.5f, 0.8535534f},
                                           EaseCase{Ease::InCubic, 0.015625f, 0.125f, 0.421875f},
                                           EaseCase{Ease::OutCubic, 0.578125f, 0.875f, 0.984375f},
                                           EaseCase{Ease::InOutCubic, 0.0625f, 0.5f, 0.9375f}),
                         [](const auto& info) { return std::string(easeName(info.param.ease)); });

TEST(EaseDefault, ATweenWithoutAnEaseUsesOutSine) {
  test::TestWorld world{0.02f};
  auto obj = world.create("o");
  Tween::moveLocalX(obj, 10.0f, 1.0f);
  // Half of the one-second move. OutSine gives sin(45°), so x is about 7.07, where a linear tween
  // would stand at 5.
  world.step(25);  // 0.5 s
  EXPECT_EQ(kDefaultEase, Ease::OutSine);
  EXPECT_NEAR(obj->transform().localPosition().x, 10.0f * 0.7071068f, 1e-3f);
}

}  // namespace
