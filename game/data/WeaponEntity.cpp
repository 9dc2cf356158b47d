/*
 * Binds the weapon table's JSON keys to row fields and looks rows up by id.
 */
#include "game/data/WeaponEntity.h"

const JsonFields<WeaponData>& WeaponData::jsonFields() {
  static const JsonFields<WeaponData> fields = {
      {"id", &WeaponData::id},
      {"hero", &WeaponData::hero},
      {"icon", &WeaponData::icon},
      {"material", &WeaponData::material},
      {"getMethod", &WeaponData::getMethod},
      {"pay", &WeaponData::pay},
      {"addAtk", &WeaponData::addAtk},
      {"desc", &WeaponData::desc},
  };
  return fields;
}

// Compares the id column, so the order of rows in the table does not matter.
WeaponData* WeaponEntity::getDataById(int id) {
  return findFirst([&](const WeaponData& r) { return r.id == id; });
}
