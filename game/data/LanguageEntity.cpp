/*
 * Maps the language table and picks the text column for a key from the code of the language id.
 */
#include "game/data/LanguageEntity.h"

#include "engine/core/log.h"
#include "game/data/LanguageListEntity.h"

const JsonFields<LanguageData>& LanguageData::jsonFields() {
  static const JsonFields<LanguageData> fields = {
      {"key", &LanguageData::key},
      {"CN", &LanguageData::CN},
      {"US", &LanguageData::US},
  };
  return fields;
}

std::string LanguageEntity::getDataById(std::string_view key, int language) {
  const LanguageListData* lang = LanguageListEntity::getInstance()->getDataById(language);
  // Not fatal: lang stays null and the last line then reads US.
  if (!lang) fh::log().error("language id {} is not in datas/languageList, showing English", language);
  const LanguageData* row = findFirst([&](const LanguageData& r) { return r.key == key; });
  if (!row) return {};
  // An empty cell in the chosen column is returned empty; the other column is not tried.
  return (lang && lang->code == "CN") ? row->CN : row->US;
}
