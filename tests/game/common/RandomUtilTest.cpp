#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "game/common/RandomUtil.h"

namespace {

class RandomUtilTest : public ::testing::Test {
protected:
  void SetUp() override {
    RandomUtil::s_count = 0;
    fixClock(1'700'000'012'345);
  }
  void TearDown() override {
    RandomUtil::setClock(nullptr);
    RandomUtil::s_count = 0;
  }
  void fixClock(int64_t ms) {
    RandomUtil::setClock([ms] { return ms; });
  }
  // A draw from a wide range, so that different seeds practically always give different values.
  static int32_t draw(int32_t zhongzi = 0) { return RandomUtil::getRandom(0, INT_MAX, zhongzi); }
};

TEST_F(RandomUtilTest, StaysInsideTheClosedRange) {
  RandomUtil::setClock(nullptr);  // the real clock
  struct Range {
    int32_t start, end;
  };
  for (const Range& r : {Range{1, 1}, Range{1, 2}, Range{-3, 3}, Range{0, 100}, Range{INT_MIN, INT_MAX}}) {
    std::set<int32_t> seen;
    for (int i = 0; i < 300; ++i) {
      int32_t v = RandomUtil::getRandom(r.start, r.end, 0);
      ASSERT_GE(v, r.start);
      ASSERT_LE(v, r.end);
      seen.insert(v);
    }
    if (r.end - static_cast<int64_t>(r.start) < 10) {  // small ranges: every value comes up
      EXPECT_EQ(seen.size(), static_cast<size_t>(r.end - r.start + 1)) << r.start << ".." << r.end;
    }
  }
}

TEST_F(RandomUtilTest, CallsInOneMillisecondDifferThroughTheCounter) {
  int32_t first = draw();
  int32_t second = draw();
  EXPECT_NE(first, second);
  EXPECT_EQ(RandomUtil::s_count, 2);
}

TEST_F(RandomUtilTest, SeedIsLastEightClockDigitsPlusOffsetPlusCounter) {
  // Counter 0 -> 1 with offset 5 gives the same seed as counter 4 -> 5 with offset 1.
  int32_t reference = draw(5);
  RandomUtil::s_count = 4;
  EXPECT_EQ(draw(1), reference);
  // The first five digits of the stamp play no part.
  fixClock(9'999'900'012'345);
  RandomUtil::s_count = 0;
  EXPECT_EQ(draw(5), reference);
  // One millisecond later is one less offset.
  fixClock(1'700'000'012'346);
  RandomUtil::s_count = 0;
  EXPECT_EQ(draw(4), reference);
  // Any other seed draws something else.
  RandomUtil::s_count = 0;
  EXPECT_NE(draw(5), reference);
}

TEST_F(RandomUtilTest, ShortStampsAndLargeOffsetsStillDraw) {
  fixClock(12345);  // no digits left after the first five: that part counts as 0
  int32_t reference = draw(100);
  fixClock(1'700'000'000'000);
  RandomUtil::s_count = 0;
  EXPECT_EQ(draw(100), reference);
  int32_t v = RandomUtil::getRandom(1, 6, INT_MAX);  // the seed wraps instead of overflowing
  EXPECT_GE(v, 1);
  EXPECT_LE(v, 6);
}

TEST_F(RandomUtilTest, CounterCyclesAt99999) {
  RandomUtil::s_count = 99997;
  draw();
  EXPECT_EQ(RandomUtil::s_count, 99998);
  int32_t wrapped = draw(7);
  EXPECT_EQ(RandomUtil::s_count, 0);
  draw();
  EXPECT_EQ(RandomUtil::s_count, 1);
  // After the wrap the counter adds 0 to the seed.
  RandomUtil::s_count = 6;
  EXPECT_EQ(draw(0), wrapped);
}

}  // namespace
