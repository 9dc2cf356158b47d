// The soak tool's verdict on a memory curve: growth after the warm-up fails, a flat curve or a
// warm-up that fills caches does not.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/soak/Soak.h"

namespace {

using fh::soak::Sample;

// Takes one sample a second from t = 0 to seconds - 1, so 600 gives the times 0 to 599. The curve
// is a plain function pointer, so a lambda passed here can't capture anything.
std::vector<Sample> series(int seconds, double (*rss)(double t)) {
  std::vector<Sample> out;
  for (int t = 0; t < seconds; ++t) out.push_back({static_cast<double>(t), rss(t)});
  return out;
}

TEST(SoakVerdict, GrowthAfterTheWarmUpFailsAndNothingElse) {
  struct Case {
    const char* name;
    std::vector<Sample> samples;
    bool enough, grew;
  };
  const std::vector<Case> cases = {
      {"flat", series(600, [](double) { return 50.0; }), true, false},
      {"noisy but flat", series(600, [](double t) { return 50.0 + std::sin(t) * 3; }), true, false},
      {"caches fill in the warm-up", series(600, [](double t) { return t < 100 ? 20 + t * 0.3 : 50.0; }), true, false},
      {"a steady leak", series(600, [](double t) { return 50 + t * 0.05; }), true, true},
      {"a step late in the run", series(600, [](double t) { return t < 450 ? 50.0 : 70.0; }), true, true},
      {"too short to judge", series(103, [](double) { return 50.0; }), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // After t = 100 the two growing curves gain 20 and about 25 (the leak goes from 55 to 79.95),
    // while the noisy one stays within 3 of 50.
    fh::soak::Verdict v = fh::soak::judge(c.samples, 100, 8);
    EXPECT_EQ(v.enoughSamples, c.enough);
    EXPECT_EQ(v.grew, c.grew) << v.firstMb << " -> " << v.lastMb;
  }
  fh::soak::Verdict leak = fh::soak::judge(series(600, [](double t) { return 50 + t * 0.05; }), 100, 8);
  // The leak gains 0.05 a second, which is 180 in an hour.
  EXPECT_NEAR(leak.slopeMbPerHour, 0.05 * 3600, 1e-6);
}

TEST(SoakVerdict, TheCurveHasOneLinePerMinute) {
  // 150 samples split into 60, 60 and 30: the unfinished third minute still gets a line, with its
  // own smaller sample count.
  std::vector<std::string> lines = fh::soak::curve(series(150, [](double t) { return t < 60 ? 10.0 : 20.0; }), 60);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "soak: rss minute 1: min 10.0 median 10.0 max 10.0 MB (60 samples)");
  EXPECT_EQ(lines[2], "soak: rss minute 3: min 20.0 median 20.0 max 20.0 MB (30 samples)");
  // A live reading of this process has no predictable size, so only a non-zero result can be
  // checked.
  EXPECT_GT(fh::soak::residentBytes(), 0u);
}

}  // namespace
