// The --stats summary: constant memory however long the run, nothing kept when it is off, and
// figures close enough to the exact ones to judge frame pacing.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace {

// Bytes in blocks currently handed out by malloc; memory freed but still held by the allocator is
// not counted. mallinfo2 is specific to glibc.
size_t heapInUse() { return mallinfo2().uordblks; }

// Long headless runs, with and without the summary, leave the heap as it was (the frame loop
// used to keep two floats a frame for ever).
TEST(FrameStats, LongRunsKeepTheHeapFlat) {
  for (bool enabled : {false, true}) {
    SCOPED_TRACE(enabled ? "with --stats" : "without --stats");
    fh::Engine::Options o;
    o.fixedDt = 1.0f / 60.0f;
    fh::Engine engine(o);
    engine.stats().enabled = enabled;
    engine.run(1000);  // services and the scene settle first
    const size_t before = heapInUse();
    engine.run(300000);
    const size_t after = heapInUse();
    // Two floats a frame would add 300000 * 8 = 2,400,000 bytes, far past the 65,536 allowed. The
    // limit is added to before, not compared with a difference, because after - before is unsigned
    // and would wrap if the heap had shrunk.
    EXPECT_LT(after, before + 64 * 1024) << "grew by " << (after - before) << " bytes";
    // Both runs count: 1000 + 300000 = 301000 frames of work. An interval needs a preceding frame
    // in the same run, so the two runs lose one each, leaving 300998.
    EXPECT_EQ(engine.stats().workMs.count(), enabled ? 301000 : 0);
    EXPECT_EQ(engine.stats().intervalMs.count(), enabled ? 300998 : 0) << "each run's first frame has none";
  }
}

// Takes the value at the nearest rank, sorting its own copy. For the four values 0, 0.0001, 3 and
// 250000, p = 0.5 gives 0.5 * 3 + 0.5 = 2, so 3 is returned. The list must not be empty, as size()
// - 1 would wrap.
float exactPercentile(std::vector<float> v, float p) {
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * static_cast<float>(v.size() - 1) + 0.5f);
  return v[std::min(i, v.size() - 1)];
}

TEST(FrameStats, TheHistogramIsWithinHalfAPercentOfTheExactFigures) {
  struct Case {
    const char* name;
    std::vector<float> values;
  };
  std::vector<float> steady(10000, 16.667f);
  std::vector<float> hitches = steady;
  // Every 50th of 10000 entries makes 200 long frames, which sort to the places from 9800 up. The
  // 99th percentile reads place 9899 and so must be 120, while the median stays at 16.667.
  for (size_t i = 0; i < hitches.size(); i += 50) hitches[i] = 120;  // 2 % long frames
  std::vector<float> spread;
  for (int i = 0; i < 20000; ++i) spread.push_back(0.01f + 0.37f * static_cast<float>(i % 997));
  const std::vector<Case> cases = {
      {"one frame", {7.5f}},
      {"steady 60 Hz", steady},
      {"2 % hitches", hitches},
      {"a wide spread", spread},
      {"below a microsecond and above 100 s", {0.0f, 0.0001f, 250000.0f, 3.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fh::FrameTimeHistogram h;
    double sum = 0;
    for (float v : c.values) {
      h.add(v);
      sum += v;
    }
    EXPECT_EQ(h.count(), static_cast<long>(c.values.size()));
    // Mean, maximum and minimum must match the exact figures; the half percent of slack is for
    // percentiles alone.
    EXPECT_FLOAT_EQ(h.mean(), static_cast<float>(sum / static_cast<double>(c.values.size())));
    EXPECT_EQ(h.max(), *std::max_element(c.values.begin(), c.values.end()));
    EXPECT_EQ(h.min(), *std::min_element(c.values.begin(), c.values.end()));
    for (float p : {0.5f, 0.99f}) {
      const float exact = exactPercentile(c.values, p);
      // Outside the range from kLowestMs to 100000 ms a percentile is checked only for lying on
      // the right side. Inside it the error may be 0.5 %, such as 0.015 for an exact value of 3.
      if (exact < fh::FrameTimeHistogram::kLowestMs) EXPECT_LE(h.percentile(p), fh::FrameTimeHistogram::kLowestMs);
      else if (exact > 100000.0f) EXPECT_GE(h.percentile(p), 100000.0f);
      else EXPECT_NEAR(h.percentile(p), exact, exact * 0.005f) << "p" << p * 100;
    }
  }
  fh::FrameTimeHistogram empty;
  EXPECT_EQ(empty.percentile(0.5f), 0.0f);
  EXPECT_EQ(empty.mean(), 0.0f);
  fh::FrameTimeHistogram odd;
  odd.add(std::nanf(""));
  odd.add(-3);
  EXPECT_EQ(odd.max(), 0.0f) << "a broken clock reading counts as 0";
}

TEST(FrameStats, TheSummaryKeepsItsFormat) {
  fh::FrameStats s;
  s.enabled = true;
  for (float v : {10.0f, 20.0f, 30.0f}) {
    s.intervalMs.add(v);
    s.workMs.add(v / 2);
  }
  const std::string text = s.summary();
  // rfind with position 0 can match only at the very start, so this is a prefix test. The text
  // stops before the median's figure, which the histogram gives only approximately.
  EXPECT_EQ(text.rfind("frames: 3\ninterval_ms: mean=20.00 median=", 0), 0u) << text;
  EXPECT_NE(text.find(" max=30.00\nwork_ms: mean=10.00 median="), std::string::npos) << text;
}

}  // namespace
