/*
 * Binds the JSON columns of the hero table to the fields of HeroConfigData and looks rows up by
 * id.
 */
#include "game/data/HeroConfigEntity.h"

const JsonFields<HeroConfigData>& HeroConfigData::jsonFields() {
  // Built once, on the first call. Each name must match the JSON member exactly, or the field
  // keeps its default without an error.
  static const JsonFields<HeroConfigData> fields = {
      {"id", &HeroConfigData::id},
      {"name", &HeroConfigData::name},
      {"type", &HeroConfigData::type},
      {"mp", &HeroConfigData::mp},
      {"frameAddMP", &HeroConfigData::frameAddMP},
      {"frameReduceMP", &HeroConfigData::frameReduceMP},
      {"atkRange", &HeroConfigData::atkRange},
      {"skillRange", &HeroConfigData::skillRange},
      {"speed", &HeroConfigData::speed},
      {"isCanUse", &HeroConfigData::isCanUse},
  };
  return fields;
}

HeroConfigData* HeroConfigEntity::getDataById(int id) {
  return findFirst([&](const HeroConfigData& r) { return r.id == id; });
}
