/*
 * Pairs the JSON names of an enemy row with its members and finds a row by its numeric id.
 */
#include "game/data/EnemyConfigEntity.h"

const JsonFields<EnemyConfigData>& EnemyConfigData::jsonFields() {
  // Each entry takes its type from the member it points to: isBoss and isCanRepel are whole
  // numbers, not booleans.
  static const JsonFields<EnemyConfigData> fields = {
      {"id", &EnemyConfigData::id},
      {"name", &EnemyConfigData::name},
      {"isBoss", &EnemyConfigData::isBoss},
      {"speed", &EnemyConfigData::speed},
      {"hp", &EnemyConfigData::hp},
      {"atk", &EnemyConfigData::atk},
      {"atkRange", &EnemyConfigData::atkRange},
      {"chaseRange", &EnemyConfigData::chaseRange},
      {"atkSpeed", &EnemyConfigData::atkSpeed},
      {"cd", &EnemyConfigData::cd},
      {"isCanRepel", &EnemyConfigData::isCanRepel},
  };
  return fields;
}

EnemyConfigData* EnemyConfigEntity::getDataByName(int id) {
  return findFirst([&](const EnemyConfigData& r) { return r.id == id; });
}
