/*
 * Maps the mapLevel columns to MapLevelData and finds a row by theme and level together.
 */
#include "game/data/MapLevelEntity.h"

const JsonFields<MapLevelData>& MapLevelData::jsonFields() {
  // The spelling camareHighPoint is also the JSON member name; changing it on one side only leaves
  // the field empty without an error.
  static const JsonFields<MapLevelData> fields = {
      {"theme", &MapLevelData::theme},
      {"level", &MapLevelData::level},
      {"add_hp", &MapLevelData::add_hp},
      {"add_atk", &MapLevelData::add_atk},
      {"add_exp", &MapLevelData::add_exp},
      {"add_gold", &MapLevelData::add_gold},
      {"isBoss", &MapLevelData::isBoss},
      {"centerPos", &MapLevelData::centerPos},
      {"worldScale", &MapLevelData::worldScale},
      {"camareHighPoint", &MapLevelData::camareHighPoint},
  };
  return fields;
}

MapLevelData* MapLevelEntity::getDataById(int theme, int level) {
  return findFirst([&](const MapLevelData& r) { return r.theme == theme && r.level == level; });
}
