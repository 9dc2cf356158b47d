#pragma once
// One integer drawn uniformly from a closed range by a freshly seeded generator per call. The
// seed mixes the clock, a caller's offset and a call counter, so two draws in one millisecond
// still differ. Main thread only.
#include <cstdint>
#include <functional>

class RandomUtil {
public:
  // Call counter mixed into every seed; cycles 1, 2, ..., 99998, 0, 1, ...
  static inline int32_t s_count = 0;

  // A value from start to end, both included; zhongzi is added to the seed. Needs start <= end.
  static int32_t getRandom(int32_t start, int32_t end, int32_t zhongzi);

  // Replaces the millisecond time stamp the seed is taken from (tests, and --seed runs that must
  // repeat exactly); an empty function restores the system clock.
  static void setClock(std::function<int64_t()> clock);
};
