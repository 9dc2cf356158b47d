/*
 * Maps the heroPoint columns and finds the row for one id at one point count.
 */
#include "game/data/HeroPointEntity.h"

const JsonFields<HeroPointData>& HeroPointData::jsonFields() {
  static const JsonFields<HeroPointData> fields = {
      {"id", &HeroPointData::id},
      {"point", &HeroPointData::point},
      {"value", &HeroPointData::value},
  };
  return fields;
}

// Matches point exactly: with rows for 1 and 5, asking for 3 gives null, not a neighbouring row.
HeroPointData* HeroPointEntity::getDataByPointId(int pointId, int point) {
  return findFirst([&](const HeroPointData& r) { return r.id == pointId && r.point == point; });
}
