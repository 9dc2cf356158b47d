/*
 * Describes one weapon row, its owning hero, payment and attack bonus, and the table class that
 * finds rows by id.
 */
#pragma once
// Table "datas/weapon".
#include <string>

#include "game/data/TableEntity.h"

struct WeaponData {
  int id = 0;
  int hero = 0;
  std::string icon;
  std::string material;
  int getMethod = 0;
  std::string pay;
  float addAtk = 0.0f;
  std::string desc;

  static const JsonFields<WeaponData>& jsonFields();
};

class WeaponEntity : public TableEntity<WeaponEntity, WeaponData> {
public:
  static constexpr const char* tableName = "weapon";

  WeaponData* getDataById(int id);
};
