#pragma once
// Table "datas/enemy".
#include <string>

#include "game/data/TableEntity.h"

struct EnemyConfigData {
  int id = 0;
  std::string name;
  int isBoss = 0;
  float speed = 0.0f;
  int hp = 0;
  int atk = 0;
  float atkRange = 0.0f;
  float chaseRange = 0.0f;
  float atkSpeed = 0.0f;
  float cd = 0.0f;
  int isCanRepel = 0;

  static const JsonFields<EnemyConfigData>& jsonFields();
};

class EnemyConfigEntity : public TableEntity<EnemyConfigEntity, EnemyConfigData> {
public:
  static constexpr const char* tableName = "enemy";

  // Matches the `id` column (the enemy kind) despite its name.
  EnemyConfigData* getDataByName(int id);
};
