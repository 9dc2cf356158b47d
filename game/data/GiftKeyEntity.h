#pragma once
// Table "datas/giftKey".
#include <string>
#include <string_view>

#include "game/data/TableEntity.h"

struct GiftKeyData {
  int id = 0;
  std::string key;
  std::string reward;

  static const JsonFields<GiftKeyData>& jsonFields();
};

class GiftKeyEntity : public TableEntity<GiftKeyEntity, GiftKeyData> {
public:
  static constexpr const char* tableName = "giftKey";

  // The code is compared exactly: case-sensitive, no trimming.
  bool checkIsExist(std::string_view key);
  GiftKeyData* getDataByKey(std::string_view key);
};
