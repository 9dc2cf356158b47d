#pragma once
// The memory side of a soak run: the process's resident size, the samples taken over the run,
// their curve and the verdict on growth.
#include <cstddef>
#include <string>
#include <vector>

namespace fh::soak {

struct Sample {
  double seconds = 0;  // since the run began
  double rssMb = 0;
};

// The resident size of this process in bytes (0 when /proc cannot be read).
size_t residentBytes();

// One line per `bucketSeconds` of samples: "soak: rss minute 3: min 61.2 median 61.4 max 62.0 MB".
std::vector<std::string> curve(const std::vector<Sample>& samples, double bucketSeconds);

struct Verdict {
  double firstMb = 0;   // median of the first third of the samples after the warm-up
  double lastMb = 0;    // median of the last third
  double growthMb = 0;  // lastMb - firstMb
  double slopeMbPerHour = 0;  // least-squares slope over the samples after the warm-up
  size_t samples = 0;   // samples after the warm-up
  bool enoughSamples = false;
  bool grew = false;    // growthMb above the limit
};

// Samples before warmupSeconds are left out: caches fill and the allocator settles then.
Verdict judge(const std::vector<Sample>& samples, double warmupSeconds, double limitMb);

}  // namespace fh::soak
