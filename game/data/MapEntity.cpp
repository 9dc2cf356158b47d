/*
 * Maps the map table's columns and looks a row up by id.
 */
#include "game/data/MapEntity.h"

const JsonFields<MapData>& MapData::jsonFields() {
  static const JsonFields<MapData> fields = {
      {"id", &MapData::id},
      {"name", &MapData::name},
      {"allLevel", &MapData::allLevel},
  };
  return fields;
}

// Null when no row has this id.
MapData* MapEntity::getDataById(int id) {
  return findFirst([&](const MapData& r) { return r.id == id; });
}
