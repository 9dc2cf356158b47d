#pragma once
// Table "datas/language".
#include <string>
#include <string_view>

#include "game/data/TableEntity.h"

struct LanguageData {
  std::string key;
  std::string CN;
  std::string US;

  static const JsonFields<LanguageData>& jsonFields();
};

class LanguageEntity : public TableEntity<LanguageEntity, LanguageData> {
public:
  static constexpr const char* tableName = "language";

  // Text of key in the language with that languageList id: code "CN" reads `CN`, any other
  // code `US`. Empty when no row has the key. A language id missing from languageList is
  // logged and read as English.
  std::string getDataById(std::string_view key, int language);
};
