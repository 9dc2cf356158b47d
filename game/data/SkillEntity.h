/*
 * Row record of the skill table, whose lookup key is hero plus skillLevel.
 */
#pragma once
// Table "datas/skill".
#include <string>

#include "game/data/TableEntity.h"

struct SkillData {
  int hero = 0;
  int skillLevel = 0;
  std::string name;
  std::string desc;
  // Fractions are kept here, unlike in the int columns, where 1.5 is an error.
  float param1 = 0.0f;
  std::string pay;
  std::string icon;

  static const JsonFields<SkillData>& jsonFields();
};

class SkillEntity : public TableEntity<SkillEntity, SkillData> {
public:
  static constexpr const char* tableName = "skill";

  SkillData* getDataById(int hero, int skillLevel);
};
