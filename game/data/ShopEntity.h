/*
 * Row record and id lookup of the shop table.
 */
#pragma once
// Table "datas/shop".
#include <string>

#include "game/data/TableEntity.h"

struct ShopData {
  int id = 0;
  int type = 0;
  std::string reward;
  // A text column: a bare 5 is a load error and leaves it empty.
  std::string pay;
  std::string icon;
  std::string desc;

  static const JsonFields<ShopData>& jsonFields();
};

class ShopEntity : public TableEntity<ShopEntity, ShopData> {
public:
  static constexpr const char* tableName = "shop";

  ShopData* getDataById(int id);
};
