/*
 * Row record of the mapLevel table and its lookup by theme and level.
 */
#pragma once
// Table "datas/mapLevel".
#include <string>

#include "game/data/TableEntity.h"

struct MapLevelData {
  int theme = 0;
  int level = 0;
  float add_hp = 0.0f;
  float add_atk = 0.0f;
  int add_exp = 0;
  int add_gold = 0;
  int isBoss = 0;
  // Kept as raw text: loading checks that the cell is a string, not what it contains.
  std::string centerPos;
  float worldScale = 0.0f;
  std::string camareHighPoint;

  static const JsonFields<MapLevelData>& jsonFields();
};

class MapLevelEntity : public TableEntity<MapLevelEntity, MapLevelData> {
public:
  static constexpr const char* tableName = "mapLevel";

  MapLevelData* getDataById(int theme, int level);
};
