/*
 * Declares the row type and the table class for skins; the TableEntity base creates the single
 * instance and loads its rows by tableName.
 */
#pragma once
// Table "datas/skin".
#include <string>

#include "game/data/TableEntity.h"

struct SkinData {
  int id = 0;
  int hero = 0;
  std::string icon;
  std::string material;
  int getMethod = 0;
  std::string pay;
  float addHP = 0.0f;
  std::string desc;

  static const JsonFields<SkinData>& jsonFields();
};

class SkinEntity : public TableEntity<SkinEntity, SkinData> {
public:
  static constexpr const char* tableName = "skin";

  SkinData* getDataById(int id);
};
