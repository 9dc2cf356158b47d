/*
 * Row record of the hero table and the entity that finds a row by its id.
 */
#pragma once
// Table "datas/hero".
#include <string>

#include "game/data/TableEntity.h"

struct HeroConfigData {
  int id = 0;
  std::string name;
  int type = 0;
  int mp = 0;
  float frameAddMP = 0.0f;
  float frameReduceMP = 0.0f;
  float atkRange = 0.0f;
  int skillRange = 0;
  float speed = 0.0f;
  // Loaded as an int: a JSON true or false here is recorded as an error and leaves 0.
  int isCanUse = 0;

  static const JsonFields<HeroConfigData>& jsonFields();
};

class HeroConfigEntity : public TableEntity<HeroConfigEntity, HeroConfigData> {
public:
  static constexpr const char* tableName = "hero";

  HeroConfigData* getDataById(int id);
};
