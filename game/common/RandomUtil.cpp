#include "game/common/RandomUtil.h"

#include <chrono>
#include <random>
#include <string>
#include <utility>

#include "engine/core/log.h"

namespace {

std::function<int64_t()>& testClock() {
  static std::function<int64_t()> clock;
  return clock;
}

int64_t nowMilliseconds() {
  if (testClock()) return testClock()();
  auto since = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::round<std::chrono::milliseconds>(since).count();
}

// The time stamp's decimal text without its first five digits: the last eight digits of a
// thirteen-digit stamp. A stamp too short to have any left counts as 0.
int64_t clockPart(int64_t stamp) {
  std::string text = std::to_string(stamp);
  return text.size() > 5 ? std::stoll(text.substr(5)) : 0;
}

}  // namespace

int32_t RandomUtil::getRandom(int32_t start, int32_t end, int32_t zhongzi) {
  if (++s_count >= 99999) s_count = 0;
  if (start > end) {
    fh::log().error("RandomUtil.getRandom: empty range {} to {}", start, end);
    return start;
  }
  // Summed wide and wrapped to 32 bits: a large zhongzi must not overflow.
  auto seed = static_cast<uint32_t>(clockPart(nowMilliseconds()) + zhongzi + s_count);
  std::mt19937 generator(seed);
  return std::uniform_int_distribution<int32_t>(start, end)(generator);
}

void RandomUtil::setClock(std::function<int64_t()> clock) { testClock() = std::move(clock); }
