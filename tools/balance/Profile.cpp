#include "tools/balance/Profile.h"

#include "engine/core/paths.h"
#include "engine/store/CredentialStore.h"
#include "engine/store/KeyValueStore.h"
#include "game/data/GameData.h"
#include "game/data/SkinEntity.h"
#include "game/data/UserData.h"
#include "game/data/UserLevelEntity.h"
#include "game/data/WeaponEntity.h"

namespace fh::balance {

namespace {
constexpr int kVeteranLevel = 20;
}

bool parseProfileKind(const std::string& name, ProfileKind& out) {
  if (name == "fresh") out = ProfileKind::Fresh;
  else if (name == "veteran") out = ProfileKind::Veteran;
  else return false;
  return true;
}

const char* profileName(ProfileKind kind) { return kind == ProfileKind::Fresh ? "fresh" : "veteran"; }

bool prepareProfile(const std::filesystem::path& dir, int heroId, ProfileKind kind, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::filesystem::path before = dataDir();
  setDataDir(dir);
  KeyValueStore::resetShared();
  CredentialStore::resetShared(CredentialStore::Backend::File);
  UserData::resetInstance();
  if (!loadGameData(error)) {
    KeyValueStore::resetShared();
    setDataDir(before);
    return false;
  }
  // That was the first start: the generated name is stored.
  UserData* user = UserData::getInstance();
  // The battle is entered from the menu as a player past the tutorial would.
  while (user->getGuideStep() != GuideStep::End) user->addGuideStep();
  user->setCurUseHeroId(heroId);

  if (kind == ProfileKind::Veteran) {
    int exp = 0;
    for (const auto& row : UserLevelEntity::getInstance()->dataList)
      if (row.level == kVeteranLevel) exp = row.exp;
    user->setUserExp(exp);
    const WeaponData* weapon = nullptr;
    // Only what the hero screen sells (getMethod 1) or gives (0) can be bought and worn.
    for (const auto& w : WeaponEntity::getInstance()->dataList)
      if (w.hero == heroId && w.getMethod <= 1 && (!weapon || w.addAtk > weapon->addAtk)) weapon = &w;
    if (weapon) {
      if (!user->isUnlockWeapon(weapon->id)) user->unlockWeapon(weapon->id);
      user->changeHeroUseWeapon(heroId, weapon->id);
    }
    const SkinData* best = nullptr;
    for (const auto& s : SkinEntity::getInstance()->dataList) {
      if (s.hero != heroId || s.getMethod > 1) continue;
      if (!user->isUnlockSkin(s.id)) user->unlockSkin(s.id);
      if (!best || s.addHP > best->addHP) best = &s;
    }
    if (best) user->changeHeroUseSkin(heroId, best->id);
    while (user->getHeroCurSkillLevel(heroId) < 3) user->upgradeHeroSkillLevel(heroId);
  }

  // Close the files, so that copies of the folder hold everything.
  KeyValueStore::resetShared();
  CredentialStore::resetShared(CredentialStore::Backend::File);
  UserData::resetInstance();
  setDataDir(before);
  return true;
}

}  // namespace fh::balance
