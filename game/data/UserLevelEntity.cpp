/*
 * Fills level rows from JSON and answers level lookups by walking the table in file order.
 */
#include "game/data/UserLevelEntity.h"

const JsonFields<UserLevelData>& UserLevelData::jsonFields() {
  static const JsonFields<UserLevelData> fields = {
      {"level", &UserLevelData::level},
      {"exp", &UserLevelData::exp},
  };
  return fields;
}

UserLevelData* UserLevelEntity::getDataById(int level) {
  return findFirst([&](const UserLevelData& r) { return r.level == level; });
}

int UserLevelEntity::getMaxLevel() { return dataList.empty() ? 0 : dataList.back().level; }

// With thresholds 0, 100 and 250 for levels 1, 2 and 3, exp 100 stops at the 250 row and gives
// level 2.
int UserLevelEntity::expToLevel(int exp) {
  for (size_t i = 0; i < dataList.size(); ++i) {
    if (dataList[i].exp > exp) return i == 0 ? 1 : dataList[i - 1].level;
  }
  if (exp <= 0 || dataList.empty()) return 1;
  return dataList.back().level;
}
