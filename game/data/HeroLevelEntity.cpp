/*
 * Maps the heroLevel columns to HeroLevelData and finds a row by id and level together.
 */
#include "game/data/HeroLevelEntity.h"

const JsonFields<HeroLevelData>& HeroLevelData::jsonFields() {
  static const JsonFields<HeroLevelData> fields = {
      {"id", &HeroLevelData::id},
      {"level", &HeroLevelData::level},
      {"hp", &HeroLevelData::hp},
      {"atk", &HeroLevelData::atk},
      {"skillDamage", &HeroLevelData::skillDamage},
      {"atkSpeed", &HeroLevelData::atkSpeed},
      {"suckBlood", &HeroLevelData::suckBlood},
  };
  return fields;
}

// Both values must match in the same row; null comes back when no row has the pair.
HeroLevelData* HeroLevelEntity::getDataById(int id, int level) {
  return findFirst([&](const HeroLevelData& r) { return r.id == id && r.level == level; });
}
