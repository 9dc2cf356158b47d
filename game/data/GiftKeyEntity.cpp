/*
 * Pairs the JSON names of a gift key row with its members; the existence check and the lookup
 * share one exact, case-sensitive comparison.
 */
#include "game/data/GiftKeyEntity.h"

const JsonFields<GiftKeyData>& GiftKeyData::jsonFields() {
  static const JsonFields<GiftKeyData> fields = {
      {"id", &GiftKeyData::id},
      {"key", &GiftKeyData::key},
      {"reward", &GiftKeyData::reward},
  };
  return fields;
}

bool GiftKeyEntity::checkIsExist(std::string_view key) { return getDataByKey(key) != nullptr; }

GiftKeyData* GiftKeyEntity::getDataByKey(std::string_view key) {
  return findFirst([&](const GiftKeyData& r) { return r.key == key; });
}
