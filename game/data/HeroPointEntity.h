#pragma once
// Table "datas/heroPoint".
#include <string>

#include "game/data/TableEntity.h"

struct HeroPointData {
  int id = 0;
  int point = 0;
  float value = 0.0f;

  static const JsonFields<HeroPointData>& jsonFields();
};

class HeroPointEntity : public TableEntity<HeroPointEntity, HeroPointData> {
public:
  static constexpr const char* tableName = "heroPoint";

  // Row of stat pointId (a HeroBaseDataType) at that many points; none = no bonus.
  HeroPointData* getDataByPointId(int pointId, int point);
};
