/*
 * Declares the achievement row, whose jsonFields ties column names to members, and its table
 * class, which passes itself and the row type to TableEntity.
 */
#pragma once
// Table "datas/achievement".
#include <string>

#include "game/data/TableEntity.h"

struct AchievementData {
  int id = 0;
  std::string desc;
  int param1 = 0;
  int param2 = 0;
  std::string reward;
  int type = 0;

  static const JsonFields<AchievementData>& jsonFields();
};

class AchievementEntity : public TableEntity<AchievementEntity, AchievementData> {
public:
  static constexpr const char* tableName = "achievement";

  AchievementData* getDataById(int id);
};
