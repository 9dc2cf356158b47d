/*
 * Maps the shop columns to ShopData and looks a row up by id.
 */
#include "game/data/ShopEntity.h"

const JsonFields<ShopData>& ShopData::jsonFields() {
  static const JsonFields<ShopData> fields = {
      {"id", &ShopData::id},
      {"type", &ShopData::type},
      {"reward", &ShopData::reward},
      {"pay", &ShopData::pay},
      {"icon", &ShopData::icon},
      {"desc", &ShopData::desc},
  };
  return fields;
}

// Callers must handle null, which means no row has the id.
ShopData* ShopEntity::getDataById(int id) {
  return findFirst([&](const ShopData& r) { return r.id == id; });
}
