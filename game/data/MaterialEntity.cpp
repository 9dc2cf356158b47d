/*
 * Maps the material columns and looks a row up by id.
 */
#include "game/data/MaterialEntity.h"

const JsonFields<MaterialData>& MaterialData::jsonFields() {
  static const JsonFields<MaterialData> fields = {
      {"id", &MaterialData::id},
      {"name", &MaterialData::name},
  };
  return fields;
}

// Gives null for an id the table does not have.
MaterialData* MaterialEntity::getDataById(int id) {
  return findFirst([&](const MaterialData& r) { return r.id == id; });
}
