/*
 * Maps the languageList columns and finds a row by its id.
 */
#include "game/data/LanguageListEntity.h"

const JsonFields<LanguageListData>& LanguageListData::jsonFields() {
  static const JsonFields<LanguageListData> fields = {
      {"id", &LanguageListData::id},
      {"value", &LanguageListData::value},
      {"code", &LanguageListData::code},
  };
  return fields;
}

// Null when no row has the id; LanguageEntity depends on that to fall back to US.
LanguageListData* LanguageListEntity::getDataById(int id) {
  return findFirst([&](const LanguageListData& r) { return r.id == id; });
}
