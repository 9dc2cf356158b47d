#pragma once
// Table "datas/gameBuff".
#include <string>

#include "game/data/TableEntity.h"

struct GameBuffData {
  int id = 0;
  int type = 0;
  std::string desc;
  float value = 0.0f;
  int quality = 0;
  int mode = 0;
  std::string icon;

  static const JsonFields<GameBuffData>& jsonFields();
};

class GameBuffEntity : public TableEntity<GameBuffEntity, GameBuffData> {
public:
  static constexpr const char* tableName = "gameBuff";

  GameBuffData* getDataById(int id);
  // Every row equally likely; none on an empty table.
  GameBuffData* getDataByRandom();
};
