/*
 * Loads or drops all the tables together. Loading calls getInstance on each class, which reads a
 * table only when it has no instance yet, and then copies out the recorded error messages. A new
 * table class has to be added to both lists.
 */
#include "game/data/Tables.h"

std::vector<std::string> loadAllTables() {
  AchievementEntity::getInstance();
  EnemyConfigEntity::getInstance();
  GameBuffEntity::getInstance();
  GiftKeyEntity::getInstance();
  HeroConfigEntity::getInstance();
  HeroLevelEntity::getInstance();
  HeroPointEntity::getInstance();
  LanguageEntity::getInstance();
  LanguageListEntity::getInstance();
  MapEntity::getInstance();
  MapLevelEntity::getInstance();
  MaterialEntity::getInstance();
  ShopEntity::getInstance();
  SkillEntity::getInstance();
  SkinEntity::getInstance();
  UserLevelEntity::getInstance();
  WeaponEntity::getInstance();
  std::vector<std::string> messages;
  // Read after the last load, so it covers errors from tables loaded earlier too. The records stay
  // in place and a second call returns them again.
  for (const TableLoadError& e : JsonUtils::errors()) messages.push_back(e.message);
  return messages;
}

void resetAllTables() {
  AchievementEntity::resetInstance();
  EnemyConfigEntity::resetInstance();
  GameBuffEntity::resetInstance();
  GiftKeyEntity::resetInstance();
  HeroConfigEntity::resetInstance();
  HeroLevelEntity::resetInstance();
  HeroPointEntity::resetInstance();
  LanguageEntity::resetInstance();
  LanguageListEntity::resetInstance();
  MapEntity::resetInstance();
  MapLevelEntity::resetInstance();
  MaterialEntity::resetInstance();
  ShopEntity::resetInstance();
  SkillEntity::resetInstance();
  SkinEntity::resetInstance();
  UserLevelEntity::resetInstance();
  WeaponEntity::resetInstance();
  // Without this the next loadAllTables would return the errors of the dropped tables again.
  JsonUtils::clearErrors();
}
