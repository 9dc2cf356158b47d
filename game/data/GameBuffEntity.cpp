/*
 * Pairs the JSON names of a buff row with its members and picks rows by id or by a uniform draw
 * through RandomUtil.
 */
#include "game/data/GameBuffEntity.h"

#include "game/common/RandomUtil.h"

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
  // Both ends are included, so four rows draw from 0 to 3. An empty table has to return earlier,
  // since its range would be 0 to -1.
  int index = RandomUtil::getRandom(0, last, 0);
  if (index < 0 || index > last) return nullptr;
  return &dataList[static_cast<size_t>(index)];
}
