/*
 * Row record and id lookup of the map table.
 */
#pragma once
// Table "datas/map".
#include <string>

#include "game/data/TableEntity.h"

// A new field also needs an entry in jsonFields() to be loaded.
struct MapData {
  int id = 0;
  std::string name;
  int allLevel = 0;

  static const JsonFields<MapData>& jsonFields();
};

class MapEntity : public TableEntity<MapEntity, MapData> {
public:
  static constexpr const char* tableName = "map";

  MapData* getDataById(int id);
};
