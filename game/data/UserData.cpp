/*
 * Holds the player's profile in memory and writes changes to the local key-value store as they
 * happen, so there is no separate save step. init reads the stored values, replaces some that no
 * table row or rule allows by defaults, and fills the collections per hero, map and item; it has
 * to run before the getters reflect the save. Material balances have no field and are read from
 * the store at each use. The login password goes to the credential store instead. The toast and
 * balance handlers live outside the instance and survive resetInstance.
 */
#include "game/data/UserData.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/CredentialStore.h"
#include "engine/store/KeyValueStore.h"
#include "game/common/RandomUtil.h"
#include "game/data/AchievementEntity.h"
#include "game/data/HeroConfigEntity.h"
#include "game/data/LanguageManager.h"
#include "game/data/LocalDataUtil.h"
#include "game/data/MapEntity.h"
#include "game/data/SkinEntity.h"
#include "game/data/TableCells.h"
#include "game/data/UserLevelEntity.h"
#include "game/data/WeaponEntity.h"

namespace {

constexpr int kTalentStats = 5;
constexpr int kMaxSkillLevel = 3;

// Either handler may be unset, so each use tests it before the call.
struct Hooks {
  std::function<void(const std::string&)> toast;
  std::function<void()> materialChanged;
};

Hooks& hooks() {
  static Hooks h;
  return h;
}

std::unique_ptr<UserData>& instanceSlot() {
  static std::unique_ptr<UserData> slot;
  return slot;
}

// The id is joined straight to the prefix: "skin" and 7 give "skin7", while "material_" brings its
// own underscore. These strings are the save format, so a changed prefix loses touch with the
// values already stored.
std::string key(const char* prefix, int id) { return prefix + std::to_string(id); }

int32_t readInt(const std::string& k, int32_t def) { return LocalDataUtil::getLocalData<int32_t>(k, def); }
void storeInt(const std::string& k, int32_t v) { LocalDataUtil::setLocalData<int32_t>(k, v); }
bool readBool(const std::string& k, bool def) { return LocalDataUtil::getLocalData<bool>(k, def); }
void storeBool(const std::string& k, bool v) { LocalDataUtil::setLocalData<bool>(k, v); }
std::string readText(const std::string& k, const std::string& def) {
  return LocalDataUtil::getLocalData<std::string>(k, def);
}
void storeText(const std::string& k, const std::string& v) { LocalDataUtil::setLocalData<std::string>(k, v); }

// Sums that would leave the int range stop at its ends instead of wrapping.
int32_t saturatingAdd(int32_t a, int32_t b) {
  // Added in 64 bits, where two 32-bit values cannot overflow: 2147483647 + 1 becomes 2147483648
  // and is then cut back to 2147483647.
  int64_t sum = static_cast<int64_t>(a) + b;
  sum = std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(sum);
}

// Splits at ':' keeping empty parts, so "0:1:" gives "0", "1", "".
std::vector<std::string> splitColon(std::string_view text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t at = text.find(':', start);
    if (at == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}

bool contains(const std::vector<int>& list, int id) { return std::find(list.begin(), list.end(), id) != list.end(); }

// Values of the save that no table row or rule allows are read as their default (an equipped
// weapon with no row left the archer unable to shoot for a whole battle), logged once per key
// and value for the process: the profile is read more than once, balances at every use.
void warnOnce(const std::string& k, int32_t v, const std::string& message) {
  static std::set<std::pair<std::string, int32_t>> logged;
  // emplace succeeds only for a new pair, so the same bad value is logged once while a different
  // one under the same key is logged again.
  if (logged.emplace(k, v).second) fh::log().warn("UserData: \"{}\" holds {}", k, message);
}

int32_t readId(const std::string& k, int32_t def, const char* what, const std::function<bool(int32_t)>& exists) {
  const int32_t v = readInt(k, def);
  // A value equal to the default is returned without asking exists. A rejected value is replaced
  // in the result only; the store keeps what it held.
  if (v == def || exists(v)) return v;
  warnOnce(k, v, std::string(what) + " " + std::to_string(v) + ", which has no row; reading the default " +
                     std::to_string(def));
  return def;
}

// Counts and balances never read below zero.
int32_t readCount(const std::string& k) {
  const int32_t v = readInt(k, 0);
  if (v >= 0) return v;
  warnOnce(k, v, std::to_string(v) + ", below zero; reading 0");
  return 0;
}

int32_t readBalance(int id) { return readCount(key("material_", id)); }

// What the player is told when nothing of this run will be kept.
constexpr const char* kSaveInUseText = "存档已被占用，本局进度不会保存";
constexpr const char* kSaveReadOnlyText = "存档无法写入，本局进度不会保存";

// An old save moved aside because it is damaged must not keep the plain password: it goes into
// the credential store first (unless that already holds one), then the store wipes the copy.
[[maybe_unused]] const bool kPasswordProtected = [] {
  fh::KeyValueStore::protectKey(UserData::kPasswordCredential, [](const std::string& plain) {
    fh::CredentialStore& credentials = fh::CredentialStore::shared();
    if (!credentials.load(UserData::kPasswordCredential)) credentials.save(UserData::kPasswordCredential, plain);
  });
  // The value itself means nothing. The constant exists so that its initializer registers the
  // callback during static initialization.
  return true;
}();

void applyMaterial(int id, int num, const std::string& idText) {
  // The base is the corrected balance, so a stored -5 counts as 0 and adding 10 gives 10. Spending
  // 50 from 30 ends at 0 with no sign to the caller, who must compare the balance with the price
  // beforehand.
  int32_t balance = saturatingAdd(readBalance(id), num);
  if (balance < 0) balance = 0;
  storeInt(key("material_", id), balance);
  // Runs after the store, so a handler that reads the balance gets the new one. It is called even
  // when the balance came out the same.
  if (hooks().materialChanged) hooks().materialChanged();
  fh::log().info("changeMaterial id={}  num={}", idText, num);
}

}  // namespace

std::string materialTypeName(MaterialType type) {
  switch (type) {
    case MaterialType::Gold: return "Gold";
    case MaterialType::Diamond: return "Diamond";
    case MaterialType::Talent: return "Talent";
  }
  return std::to_string(static_cast<int>(type));
}

UserData* UserData::getInstance() {
  auto& slot = instanceSlot();
  if (!slot) {
    // getInstance itself does not call init; reading the save is a separate step for the caller.
    slot.reset(new UserData());
    s_instance = slot.get();
  }
  return slot.get();
}

void UserData::resetInstance() {
  // The callbacks bound by init go through getInstance and would create a new profile if they ran
  // after the reset, so they are replaced by empty ones first.
  LanguageManager::bindLanguageSetting({}, {});
  instanceSlot().reset();
  s_instance = nullptr;
}

void UserData::setToastHandler(std::function<void(const std::string&)> show) { hooks().toast = std::move(show); }

void UserData::setMaterialChangedHandler(std::function<void()> refresh) {
  hooks().materialChanged = std::move(refresh);
}

void UserData::init() {
  fh::KeyValueStore& kv = fh::KeyValueStore::shared();
  // Emptied first, so that an old warning does not outlast a later init on a store that does save.
  // The choice below depends on the wording of the store's reason: "another copy" selects the
  // in-use text, anything else the read-only one.
  notSavingWarning.clear();
  if (!kv.isPersistent())
    notSavingWarning =
        kv.notSavedReason().find("another copy") != std::string::npos ? kSaveInUseText : kSaveReadOnlyText;
  guideStep = readInt("guideStep", 0);
  userExp = readCount("userExp");
  curUseHeroId =
      readId("curUseHeroId", 1, "hero", [](int32_t id) { return HeroConfigEntity::getInstance()->getDataById(id); });
  curUseServer = readInt("curUseServer", 1);
  curMapId = readId("curMapId", 1, "map", [](int32_t id) { return MapEntity::getInstance()->getDataById(id); });
  killEnemy = readCount("killEnemy");
  account = readText("account", "");
  readPassword();
  isOpenMusic = readBool("isOpenMusic", true);
  isOpenSound = readBool("isOpenSound", true);
  isOpenVibrate = readBool("isOpenVibrate", true);
  // The field's present value serves as the default, so with nothing stored it stays as it is.
  // graphicLevel and fpsLevel work the same way.
  language = readInt("language", language);
  graphicLevel = readInt("graphicLevel", graphicLevel);
  fpsLevel = readInt("fpsLevel", fpsLevel);

  // Level 1 means 30 frames per second and any other value 60. setFpsLevel only records the level;
  // the rate is applied here, if an engine exists.
  if (fh::Engine::exists()) fh::Engine::current().setTargetFrameRate(fpsLevel == 1 ? 30 : 60);

  name = readText("name", "");
  // Going through setName stores the drawn name at once, so the next start reads it back instead
  // of drawing another.
  if (name.empty()) setName("Name" + std::to_string(RandomUtil::getRandom(1000, 9999, 0)));

  // Filled afresh, so a second init cannot double the lists.
  hasGetAchievement.clear();
  unlockSkinList.clear();
  unlockWeaponList.clear();
  allHeroAddPoint.clear();
  allHeroCurUseSkin.clear();
  allHeroCurUseWeapon.clear();
  allHeroCurSkillLevel.clear();
  passMapLevel.clear();

  auto& heroes = HeroConfigEntity::getInstance()->dataList;
  for (const HeroConfigData& hero : heroes)
    allHeroAddPoint[hero.id] = readText(key("heroPoint", hero.id), kEmptyHeroPoint);

  // A missing flag reads as 0, so an achievement is listed as claimed only when a value other than
  // 0 was stored for it.
  for (const AchievementData& a : AchievementEntity::getInstance()->dataList)
    if (readInt(key("achievement", a.id), 0) != 0) hasGetAchievement.push_back(a.id);

  // Free rows (getMethod 0) are unlocked with nothing stored; the others need the flag that
  // unlockSkin writes. Weapons follow the same rule.
  for (const SkinData& s : SkinEntity::getInstance()->dataList)
    if (s.getMethod == 0 || readInt(key("skin", s.id), 0) != 0) unlockSkinList.push_back(s.id);
  for (const WeaponData& w : WeaponEntity::getInstance()->dataList)
    if (w.getMethod == 0 || readInt(key("weapon", w.id), 0) != 0) unlockWeaponList.push_back(w.id);

  // An equipped skin or weapon must be one of that hero's rows.
  for (const HeroConfigData& hero : heroes)
    allHeroCurUseSkin[hero.id] = readId(key("heroCurUseSkin", hero.id), defaultSkinOf(hero.id), "skin",
                                        [&hero](int32_t id) {
                                          // Finding the row is not enough: if skin 7 belongs to
                                          // hero 2 but is stored for hero 1, hero 1 gets its
                                          // default skin.
                                          const SkinData* s = SkinEntity::getInstance()->getDataById(id);
                                          return s && s->hero == hero.id;
                                        });
  for (const HeroConfigData& hero : heroes)
    allHeroCurUseWeapon[hero.id] = readId(key("heroCurUseWeapon", hero.id), defaultWeaponOf(hero.id), "weapon",
                                          [&hero](int32_t id) {
                                            const WeaponData* w = WeaponEntity::getInstance()->getDataById(id);
                                            return w && w->hero == hero.id;
                                          });
  for (const HeroConfigData& hero : heroes) {
    // Levels above 3 stay as stored (the upgrade refuses them); below 1 there is no skill row.
    const std::string k = key("heroCurSkillLevel", hero.id);
    int32_t level = readInt(k, 1);
    if (level < 1) {
      warnOnce(k, level, std::to_string(level) + ", below level 1; reading 1");
      level = 1;
    }
    allHeroCurSkillLevel[hero.id] = level;
  }

  for (const MapData& m : MapEntity::getInstance()->dataList) passMapLevel[m.id] = readCount(key("mapId", m.id));

  // Both lambdas fetch the instance at each call instead of capturing this, so they hold no
  // pointer that a reset could leave dangling.
  LanguageManager::bindLanguageSetting([] { return UserData::getInstance()->getLanguage(); },
                                       [](int id) { UserData::getInstance()->setLanguage(id); });
  fh::log().info("UserData: profile read (guide step {}, hero {}, map {})", guideStep, curUseHeroId, curMapId);
}

void UserData::readPassword() {
  // Older saves kept the password in plain text in the key-value store: move it into the
  // credential store once, and drop the plain copy only when the move worked. A run that cannot
  // write the save uses the password and leaves the move to a later start.
  fh::KeyValueStore& kv = fh::KeyValueStore::shared();
  // Asked before reading, so a value of another type is neither read as text nor deleted. With no
  // text here, the password comes from the credential store.
  std::optional<fh::KeyValueStore::Kind> kind = kv.kindOf(kPasswordCredential);
  std::optional<std::string> plain;
  if (kind == fh::KeyValueStore::Kind::Text) {
    plain = kv.getString(kPasswordCredential, "");
    if (kv.isPersistent()) {
      // An empty text counts as moved without a save: the old key is still deleted, but no empty
      // credential is written.
      const bool moved = plain->empty() || fh::CredentialStore::shared().save(kPasswordCredential, *plain);
      if (moved && kv.deleteKey(kPasswordCredential)) {
        // The old page stays in the log until a checkpoint: fold it in and empty the log, so the
        // clear text is gone from every file at once (a kill later must not leave it behind).
        kv.checkpoint();
        fh::log().info("UserData: moved the login password out of {} into the credential store",
                       kv.filePath().string());
      } else if (!moved) {
        fh::log().error("UserData: could not move the login password into the credential store; it stays where it "
                        "is and the move is tried again at the next start");
      }
    }
  } else if (kind) {
    fh::log().warn("UserData: key \"{}\" holds no text; left alone", kPasswordCredential);
  }
  // For this run the plain text wins over the credential store, whether or not the move worked.
  if (plain && !plain->empty()) {
    password = std::move(*plain);
    return;
  }
  password = fh::CredentialStore::shared().load(kPasswordCredential).value_or("");
}

// ---- simple values ---------------------------------------------------------------------------

void UserData::addGuideStep() {
  guideStep = saturatingAdd(guideStep, 1);
  storeInt("guideStep", guideStep);
}

void UserData::addUserExp(int n) {
  userExp = saturatingAdd(userExp, n);
  storeInt("userExp", userExp);
}

void UserData::setUserExp(int exp) {
  userExp = exp;
  storeInt("userExp", userExp);
}

// The level is not stored but derived from the experience at each call, so it follows any change
// to userExp or to the level table.
int UserData::getUserLevel() const { return expToLevel(userExp); }

int UserData::getMaxLevel() const { return UserLevelEntity::getInstance()->getMaxLevel(); }

int UserData::expToLevel(int exp) const { return UserLevelEntity::getInstance()->expToLevel(exp); }

// The id is not compared with the hero table here. That happens at the next init, which reads an
// id without a row as hero 1.
void UserData::setCurUseHeroId(int id) {
  curUseHeroId = id;
  storeInt("curUseHeroId", id);
}

void UserData::setCurUseServer(int id) {
  curUseServer = id;
  storeInt("curUseServer", id);
}

void UserData::changeCurMapId(int mapId) {
  curMapId = mapId;
  storeInt("curMapId", mapId);
}

void UserData::addKillEnemy(int num) {
  killEnemy = saturatingAdd(killEnemy, num);
  storeInt("killEnemy", killEnemy);
}

void UserData::setAccount(const std::string& text) {
  account = text;
  storeText("account", text);
}

void UserData::setPassword(const std::string& text) {
  password = text;
  fh::CredentialStore& credentials = fh::CredentialStore::shared();
  // An empty password removes the stored credential, so the next start does not bring the old one
  // back.
  if (text.empty()) credentials.remove(kPasswordCredential);
  else if (!credentials.save(kPasswordCredential, text))
    fh::log().error("UserData: the login password could not be kept; it is remembered for this run only");
}

void UserData::setName(const std::string& text) {
  name = text;
  storeText("name", text);
}

void UserData::setIsOpenMusic(bool on) {
  isOpenMusic = on;
  storeBool("isOpenMusic", on);
}

void UserData::setIsOpenSound(bool on) {
  isOpenSound = on;
  storeBool("isOpenSound", on);
}

void UserData::setIsOpenVibrate(bool on) {
  isOpenVibrate = on;
  storeBool("isOpenVibrate", on);
}

void UserData::setLanguage(int id) {
  language = id;
  storeInt("language", id);
}

void UserData::setGraphicLevel(int level) {
  graphicLevel = level;
  storeInt("graphicLevel", level);
}

void UserData::setFpsLevel(int level) {
  fpsLevel = level;
  storeInt("fpsLevel", level);
}

// ---- talent points -----------------------------------------------------------------------------

int UserData::getHeroAddPoint(int heroId, HeroBaseDataType type) const {
  auto it = allHeroAddPoint.find(heroId);
  if (it == allHeroAddPoint.end() || it->second.empty()) return 0;
  int index = static_cast<int>(type);
  // Counts are found by position: in "0:3:0:0:0:" index 1 gives 3. The closing ':' adds a sixth,
  // empty part, and empty parts read as 0.
  std::vector<std::string> parts = splitColon(it->second);
  if (index < 0 || index >= static_cast<int>(parts.size())) return 0;
  if (parts[index].empty()) return 0;
  std::optional<int> count = TableCells::parseInt(parts[index]);
  if (!count || *count < 0) {
    fh::log().warn("UserData: talent points \"{}\" of hero {} (key heroPoint{}) are not counts; reading 0",
                   it->second, heroId, heroId);
    return 0;
  }
  return *count;
}

// Changes one count and stores the whole string again: "0:1:0:0:0:" with index 2 and value 4
// becomes "0:1:4:0:0:". The hero needs a non-empty entry already, which init creates; op is only
// the name shown in the error log.
void UserData::setHeroPointCount(int heroId, HeroBaseDataType type, int value, const char* op) {
  auto it = allHeroAddPoint.find(heroId);
  if (it == allHeroAddPoint.end() || it->second.empty()) {
    fh::log().error("{}:找不到heroId：{}", op, heroId);
    return;
  }
  int index = static_cast<int>(type);
  if (index < 0 || index >= kTalentStats) {
    fh::log().error("UserData.{}: hero {} has no talent stat {}", op, heroId, index);
    return;
  }
  std::vector<std::string> parts = splitColon(it->second);
  // A short or gapped string (never written by this class) is filled with zeros so the counts
  // keep their positions.
  if (parts.size() < kTalentStats) parts.resize(kTalentStats);
  // Must come before the rebuild, which skips empty parts: "1::2:" would otherwise shrink to
  // "1:2:" and the 2 would move to the wrong stat.
  for (int i = 0; i < kTalentStats; ++i)
    if (parts[i].empty()) parts[i] = "0";
  parts[index] = std::to_string(value);
  std::string rebuilt;
  // With the five counts filled, the empty parts still left lie behind them, such as the one after
  // the closing ':'. Later parts that hold text are written back unchanged.
  for (const std::string& part : parts)
    if (!part.empty()) rebuilt += part + ":";
  it->second = rebuilt;
  storeText(key("heroPoint", heroId), rebuilt);
}

void UserData::setHeroAddPoint(int heroId, HeroBaseDataType type, int value) {
  setHeroPointCount(heroId, type, value, "setHeroAddPoint");
}

void UserData::addHeroAddPoint(int heroId, HeroBaseDataType type) {
  // A count that cannot be read comes back as 0, so adding a point replaces it with 1.
  setHeroPointCount(heroId, type, saturatingAdd(getHeroAddPoint(heroId, type), 1), "setHeroAddPoint");
}

// Resets the counts only and touches no material balance, so giving the spent points back is up to
// the caller.
void UserData::clearHeroAddPoint(int heroId) {
  auto it = allHeroAddPoint.find(heroId);
  if (it == allHeroAddPoint.end() || it->second.empty()) {
    fh::log().error("setHeroAddPoint:找不到heroId：{}", heroId);
    return;
  }
  it->second = kEmptyHeroPoint;
  storeText(key("heroPoint", heroId), it->second);
}

// ---- materials ---------------------------------------------------------------------------------

int UserData::getMaterial(int id) const { return readBalance(id); }

void UserData::changeMaterial(int id, int num) { applyMaterial(id, num, std::to_string(id)); }

void UserData::changeMaterial(MaterialType type, int num) {
  applyMaterial(static_cast<int>(type), num, materialTypeName(type));
}

void UserData::changeMaterial(const std::string& reward) {
  // Each amount is applied and stored by itself: "1:500;2:20" makes two balance changes and two
  // handler calls. A malformed part is logged and left out while the others still count.
  for (const MaterialAmount& amount : TableCells::parseMaterialList(reward, /*skipEmpty=*/true))
    applyMaterial(amount.id, amount.count, std::to_string(amount.id));
}

// ---- skins, weapons, skills ----------------------------------------------------------------------

bool UserData::isUnlockSkin(int id) const { return contains(unlockSkinList, id); }

bool UserData::isUnlockWeapon(int id) const { return contains(unlockWeaponList, id); }

// Takes no price and does not look for an existing entry. A repeated call only lengthens the list,
// since isUnlockSkin just asks whether the id occurs.
void UserData::unlockSkin(int id) {
  unlockSkinList.push_back(id);
  storeInt(key("skin", id), 1);
}

void UserData::unlockWeapon(int id) {
  unlockWeaponList.push_back(id);
  storeInt(key("weapon", id), 1);
}

// Checks neither that the skin is unlocked nor that it belongs to the hero, so the caller has to.
// init tests the second point when it reads the value back.
void UserData::changeHeroUseSkin(int heroId, int skinId) {
  fh::log().info("修改英雄{}当前使用皮肤：{}", heroId, skinId);
  allHeroCurUseSkin[heroId] = skinId;
  storeInt(key("heroCurUseSkin", heroId), skinId);
}

void UserData::changeHeroUseWeapon(int heroId, int weaponId) {
  fh::log().info("修改英雄{}当前使用武器：{}", heroId, weaponId);
  allHeroCurUseWeapon[heroId] = weaponId;
  storeInt(key("heroCurUseWeapon", heroId), weaponId);
}

int UserData::getHeroCurUseSkin(int heroId) const {
  auto it = allHeroCurUseSkin.find(heroId);
  // A hero gets no entry before init, or when it has no table row; the default is then searched
  // for in the skin table.
  return it != allHeroCurUseSkin.end() ? it->second : defaultSkinOf(heroId);
}

int UserData::getHeroCurUseWeapon(int heroId) const {
  auto it = allHeroCurUseWeapon.find(heroId);
  return it != allHeroCurUseWeapon.end() ? it->second : defaultWeaponOf(heroId);
}

void UserData::upgradeHeroSkillLevel(int heroId) {
  int level = getHeroCurSkillLevel(heroId);
  // Tested with >= because init keeps stored levels above 3: a stored 5 is refused too, not raised
  // to 6. No price is taken here.
  if (level >= kMaxSkillLevel) {
    showToast("当前技能已满级，不可再升级");
    return;
  }
  allHeroCurSkillLevel[heroId] = level + 1;
  storeInt(key("heroCurSkillLevel", heroId), level + 1);
}

int UserData::getHeroCurSkillLevel(int heroId) const {
  auto it = allHeroCurSkillLevel.find(heroId);
  return it != allHeroCurSkillLevel.end() ? it->second : 1;
}

// ---- achievements and maps ----------------------------------------------------------------------

bool UserData::checkAchievementIsGet(int id) const { return contains(hasGetAchievement, id); }

// Only marks the achievement as claimed. The caller has to grant the materials, and to ask
// checkAchievementIsGet first so that a reward is not paid twice.
void UserData::getAchievementReward(int id) {
  hasGetAchievement.push_back(id);
  storeInt(key("achievement", id), 1);
}

void UserData::setPassMapLevel(int mapId, int level) {
  // The recorded level can only rise: after level 5, passing level 3 again changes nothing. A map
  // without an entry reads 0, so level 1 is the first to be stored.
  if (level <= getPassMapLevel(mapId)) return;
  passMapLevel[mapId] = level;
  storeInt(key("mapId", mapId), level);
}

int UserData::getPassMapLevel(int mapId) const {
  auto it = passMapLevel.find(mapId);
  return it != passMapLevel.end() ? it->second : 0;
}

// ---- the rest ------------------------------------------------------------------------------------

void UserData::clearAllData() {
  // Clears stored data only. The fields of a live instance keep their values, and a setter called
  // afterwards writes its key again. The password lives in another store and needs its own
  // removal.
  LocalDataUtil::clearAllData();
  fh::CredentialStore::shared().remove(kPasswordCredential);
}

// The first free row in file order wins, so reordering the table can change the default. The
// fallback 1 covers a hero without a free row, which checkTableContent reports.
int UserData::defaultSkinOf(int heroId) {
  for (const SkinData& s : SkinEntity::getInstance()->dataList)
    if (s.hero == heroId && s.getMethod == 0) return s.id;
  return 1;
}

int UserData::defaultWeaponOf(int heroId) {
  for (const WeaponData& w : WeaponEntity::getInstance()->dataList)
    if (w.hero == heroId && w.getMethod == 0) return w.id;
  return 1;
}

void UserData::showToast(const std::string& text) const {
  // The handler is looked up at each call, so one set after init is used as well.
  if (hooks().toast) hooks().toast(text);
  else fh::log().info("UserData toast (no toast widget bound): {}", text);
}
