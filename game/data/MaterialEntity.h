/*
 * Row record and id lookup of the material table.
 */
#pragma once
// Table "datas/material".
#include <string>

#include "game/data/TableEntity.h"

struct MaterialData {
  int id = 0;
  // Must be a JSON string; any other non-null value is a load error.
  std::string name;

  static const JsonFields<MaterialData>& jsonFields();
};

class MaterialEntity : public TableEntity<MaterialEntity, MaterialData> {
public:
  static constexpr const char* tableName = "material";

  MaterialData* getDataById(int id);
};
