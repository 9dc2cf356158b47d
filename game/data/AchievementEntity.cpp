/*
 * Pairs the JSON names of an achievement row with its members and finds a row by comparing ids.
 */
#include "game/data/AchievementEntity.h"

const JsonFields<AchievementData>& AchievementData::jsonFields() {
  // Built on the first call and shared by all later ones.
  static const JsonFields<AchievementData> fields = {
      {"id", &AchievementData::id},
      {"desc", &AchievementData::desc},
      {"param1", &AchievementData::param1},
      {"param2", &AchievementData::param2},
      {"reward", &AchievementData::reward},
      {"type", &AchievementData::type},
  };
  return fields;
}

AchievementData* AchievementEntity::getDataById(int id) {
  return findFirst([&](const AchievementData& r) { return r.id == id; });
}
