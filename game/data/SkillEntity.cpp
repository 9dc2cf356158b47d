/*
 * Maps the skill columns to SkillData and finds a row by hero and skill level.
 */
#include "game/data/SkillEntity.h"

const JsonFields<SkillData>& SkillData::jsonFields() {
  static const JsonFields<SkillData> fields = {
      {"hero", &SkillData::hero},
      {"skillLevel", &SkillData::skillLevel},
      {"name", &SkillData::name},
      {"desc", &SkillData::desc},
      {"param1", &SkillData::param1},
      {"pay", &SkillData::pay},
      {"icon", &SkillData::icon},
  };
  return fields;
}

// A level without its own row gives null; no lower level is used in its place.
SkillData* SkillEntity::getDataById(int hero, int skillLevel) {
  return findFirst([&](const SkillData& r) { return r.hero == hero && r.skillLevel == skillLevel; });
}
