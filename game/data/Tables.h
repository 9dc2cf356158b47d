#pragma once
// All seventeen configuration tables, plus the start-up check over them.
#include <string>
#include <vector>

#include "game/data/AchievementEntity.h"
#include "game/data/EnemyConfigEntity.h"
#include "game/data/GameBuffEntity.h"
#include "game/data/GiftKeyEntity.h"
#include "game/data/HeroConfigEntity.h"
#include "game/data/HeroLevelEntity.h"
#include "game/data/HeroPointEntity.h"
#include "game/data/JsonUtils.h"
#include "game/data/LanguageEntity.h"
#include "game/data/LanguageListEntity.h"
#include "game/data/MapEntity.h"
#include "game/data/MapLevelEntity.h"
#include "game/data/MaterialEntity.h"
#include "game/data/ShopEntity.h"
#include "game/data/SkillEntity.h"
#include "game/data/SkinEntity.h"
#include "game/data/UserLevelEntity.h"
#include "game/data/WeaponEntity.h"

// Loads every table not loaded yet and returns the message of every table error so far
// (JsonUtils::errors()); empty when all tables are usable. Start-up calls it first and refuses
// to start, showing the messages, when the list is not empty.
std::vector<std::string> loadAllTables();

// Tests only: drops every table instance and the recorded errors, so the next use reads the
// tables again from the current resource roots. Rows handed out before are gone.
void resetAllTables();
