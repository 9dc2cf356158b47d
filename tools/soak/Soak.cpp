/*
 * Reads the process's resident memory and reduces a run's samples to text lines and a growth
 * verdict. The functions share no state: the caller collects the samples, then hands the same
 * vector to curve and to judge. Both rely on it being in time order, and both use median to damp
 * single spikes.
 */
#include "tools/soak/Soak.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace fh::soak {

namespace {

// Takes a copy so that sorting leaves the caller's order alone. An even count averages the middle
// two: 1, 2, 3, 4 gives 2.5.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

size_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  // The second field of statm is the resident size in pages, hence the page size factor below.
  if (!(statm >> pages >> resident)) return 0;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

std::vector<std::string> curve(const std::vector<Sample>& samples, double bucketSeconds) {
  std::vector<std::string> lines;
  size_t i = 0;
  for (int bucket = 0; i < samples.size(); ++bucket) {
    // The end is exclusive: with 60-second buckets a sample at 60.0 belongs to the second one.
    const double end = (bucket + 1) * bucketSeconds;
    std::vector<double> in;
    while (i < samples.size() && samples[i].seconds < end) in.push_back(samples[i++].rssMb);
    if (in.empty()) continue;
    char line[160];
    std::snprintf(line, sizeof line, "soak: rss minute %d: min %.1f median %.1f max %.1f MB (%zu samples)",
                  static_cast<int>(bucket * bucketSeconds / 60) + 1, *std::min_element(in.begin(), in.end()), median(in),
                  *std::max_element(in.begin(), in.end()), in.size());
    lines.emplace_back(line);
  }
  return lines;
}

Verdict judge(const std::vector<Sample>& samples, double warmupSeconds, double limitMb) {
  Verdict v;
  std::vector<Sample> kept;
  for (const Sample& s : samples)
    if (s.seconds >= warmupSeconds) kept.push_back(s);
  v.samples = kept.size();
  v.enoughSamples = kept.size() >= 6;
  if (!v.enoughSamples) return v;
  // Six samples or more make each third at least two long. With 8 kept, the thirds are samples 0-1
  // and 6-7, and the middle four affect only the slope.
  const size_t third = kept.size() / 3;
  std::vector<double> first, last;
  for (size_t i = 0; i < third; ++i) first.push_back(kept[i].rssMb);
  for (size_t i = kept.size() - third; i < kept.size(); ++i) last.push_back(kept[i].rssMb);
  v.firstMb = median(first);
  v.lastMb = median(last);
  v.growthMb = v.lastMb - v.firstMb;
  double mt = 0, mr = 0;
  for (const Sample& s : kept) {
    mt += s.seconds;
    mr += s.rssMb;
  }
  mt /= static_cast<double>(kept.size());
  mr /= static_cast<double>(kept.size());
  double num = 0, den = 0;
  for (const Sample& s : kept) {
    num += (s.seconds - mt) * (s.rssMb - mr);
    den += (s.seconds - mt) * (s.seconds - mt);
  }
  // Times are in seconds, so a rise of 0.001 MB per second reads as 3.6 MB/h. The slope is only
  // reported; growthMb alone decides, and growth equal to the limit passes.
  v.slopeMbPerHour = den > 0 ? num / den * 3600 : 0;
  v.grew = v.growthMb > limitMb;
  return v;
}

}  // namespace fh::soak
