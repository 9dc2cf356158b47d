/*
 * Row record of the heroLevel table and its lookup, keyed by id plus level.
 */
#pragma once
// Table "datas/heroLevel".
#include <string>

#include "game/data/TableEntity.h"

struct HeroLevelData {
  int id = 0;
  int level = 0;
  int hp = 0;
  int atk = 0;
  int skillDamage = 0;
  // Float cells also accept whole numbers, so 1 in the JSON loads as 1.0.
  float atkSpeed = 0.0f;
  float suckBlood = 0.0f;

  static const JsonFields<HeroLevelData>& jsonFields();
};

class HeroLevelEntity : public TableEntity<HeroLevelEntity, HeroLevelData> {
public:
  static constexpr const char* tableName = "heroLevel";

  HeroLevelData* getDataById(int id, int level);
};
