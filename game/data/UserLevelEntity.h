#pragma once
// Table "datas/userLevel".
#include <string>

#include "game/data/TableEntity.h"

struct UserLevelData {
  int level = 0;
  int exp = 0;

  static const JsonFields<UserLevelData>& jsonFields();
};

class UserLevelEntity : public TableEntity<UserLevelEntity, UserLevelData> {
public:
  static constexpr const char* tableName = "userLevel";

  // Matches the `level` column.
  UserLevelData* getDataById(int level);
  // Level of the last row in file order (not the largest); 0 on an empty table.
  int getMaxLevel();
  // Player level reached with exp total experience: walking in file order, the level of the
  // row before the first row whose threshold is above exp. No row above: 1 when exp <= 0,
  // otherwise the last row's level (the cap). A first row already above exp gives 1.
  int expToLevel(int exp);
};
