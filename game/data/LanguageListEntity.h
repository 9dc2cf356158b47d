/*
 * Row record and id lookup of the languageList table.
 */
#pragma once
// Table "datas/languageList".
#include <string>

#include "game/data/TableEntity.h"

struct LanguageListData {
  int id = 0;
  std::string value;
  // LanguageEntity compares this with "CN" exactly, so "cn" would select the US text.
  std::string code;

  static const JsonFields<LanguageListData>& jsonFields();
};

class LanguageListEntity : public TableEntity<LanguageListEntity, LanguageListData> {
public:
  static constexpr const char* tableName = "languageList";

  LanguageListData* getDataById(int id);
};
