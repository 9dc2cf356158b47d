/*
 * Maps the skin columns to SkinData and looks a row up by id.
 */
#include "game/data/SkinEntity.h"

const JsonFields<SkinData>& SkinData::jsonFields() {
  static const JsonFields<SkinData> fields = {
      {"id", &SkinData::id},
      {"hero", &SkinData::hero},
      {"icon", &SkinData::icon},
      {"material", &SkinData::material},
      {"getMethod", &SkinData::getMethod},
      {"pay", &SkinData::pay},
      {"addHP", &SkinData::addHP},
      {"desc", &SkinData::desc},
  };
  return fields;
}

// Searches by the skin's own id, not by the hero column; null when none matches.
SkinData* SkinEntity::getDataById(int id) {
  return findFirst([&](const SkinData& r) { return r.id == id; });
}
