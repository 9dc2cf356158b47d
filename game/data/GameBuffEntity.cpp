#include "game/data/GameBuffEntity.h"

#if __has_include("game/common/RandomUtil.h")
#include "game/common/RandomUtil.h"
#else
#include <random>
// Until the shared random helper exists: same contract (uniform, both bounds included).
namespace {
struct RandomUtil {
  static int getRandom(int start, int end, int zhongzi) {
    static std::mt19937 engine(std::random_device{}());
    (void)zhongzi;
    return std::uniform_int_distribution<int>(start, end)(engine);
  }
};
}  // namespace
#endif

const JsonFields<GameBuffData>& GameBuffData::jsonFields() {
  static const JsonFields<GameBuffData> fields = {
      {"id", &GameBuffData::id},
      {"type", &GameBuffData::type},
      {"desc", &GameBuffData::desc},
      {"value", &GameBuffData::value},
      {"quality", &GameBuffData::quality},
      {"mode", &GameBuffData::mode},
      {"icon", &GameBuffData::icon},
  };
  return fields;
}

GameBuffData* GameBuffEntity::getDataById(int id) {
  return findFirst([&](const GameBuffData& r) { return r.id == id; });
}

GameBuffData* GameBuffEntity::getDataByRandom() {
  if (dataList.empty()) return nullptr;
  int last = static_cast<int>(dataList.size()) - 1;
  int index = RandomUtil::getRandom(0, last, 0);
  if (index < 0 || index > last) return nullptr;
  return &dataList[static_cast<size_t>(index)];
}
