#pragma once
// The player's whole progress and settings. One instance for the process; init() fills it from
// the local store once at start-up, and every change is written through to the store within
// the call that makes it, so nothing needs an explicit save.
//
// Material balances are never cached: every read and write goes to the store. The login
// password never touches the key-value store or the log; it lives in the credential store.
//
// The fields are public because screens and the battle read them directly; change them only
// through the operations, which keep memory and store in step. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

enum class MaterialType { Gold = 1, Diamond = 2, Talent = 10 };

// The five talent stats, in this order everywhere (also the positions in a talent string).
enum class HeroBaseDataType { HP = 0, Atk = 1, AtkSpeed = 2, Speed = 3, SuckBlood = 4 };

enum class GuideStep {
  FirstEnterMainLayer = 0,
  FirstEnterGame = 1,
  SecondEngerMainLayer = 2,
  FirstEnterHeroLayer = 3,
  End = 4,
};

// "Gold", "Diamond", "Talent"; the number in decimal for any other id.
std::string materialTypeName(MaterialType type);

class UserData {
public:
  static inline UserData* s_instance = nullptr;

  int guideStep = 0;
  int userId = 0;  // from the game server at login; never stored
  int userExp = 0;
  int curUseHeroId = 0;
  int curUseServer = 0;
  int curMapId = 1;
  int killEnemy = 0;
  std::string account;
  std::string password;
  std::string name;
  std::vector<int> hasGetAchievement;
  std::vector<int> unlockSkinList;
  std::vector<int> unlockWeaponList;
  std::map<int, std::string> allHeroAddPoint;
  std::map<int, int> allHeroCurUseSkin;
  std::map<int, int> allHeroCurUseWeapon;
  std::map<int, int> allHeroCurSkillLevel;
  std::map<int, int> passMapLevel;
  bool isOpenMusic = true;
  bool isOpenSound = true;
  bool isOpenVibrate = true;
  int language = 1;
  int graphicLevel = 2;
  int fpsLevel = 2;

  // Talent string of a hero without points.
  static constexpr const char* kEmptyHeroPoint = "0:0:0:0:0:";
  // Name of the login password in the credential store.
  static constexpr const char* kPasswordCredential = "password";

  // Created on the first call with the defaults above; does not read the store.
  static UserData* getInstance();
  // Tests only: drops the instance so the next getInstance() starts from the defaults again.
  static void resetInstance();

  // Reads every profile key (the tables hero, skin, weapon, achievement and map must be
  // loaded or loadable), applies the frame rate, generates a name on a first start, takes a
  // password left in plain text over into the credential store, and binds the language
  // setting to this profile. Called once at start-up before any screen uses the profile.
  // Stored values no row or rule allows read as their default, with one log line each: an
  // equipped skin or weapon that is not one of the hero's rows, a hero or map id without a row,
  // a skill level below 1, counts and balances below zero (read as 0). When the save will not be
  // written this run, notSavingWarning says so.
  void init();

  // For the player, when nothing of this run will be kept: "存档已被占用，本局进度不会保存"
  // (another copy of the game holds the save) or "存档无法写入，本局进度不会保存" (it cannot be
  // written); empty when the run saves. The battle shows it as it starts.
  std::string notSavingWarning;

  // Player-facing messages (e.g. the skill level already at its top). Until the toast widget
  // binds itself here, they only go to the log.
  static void setToastHandler(std::function<void(const std::string&)> show);
  // Called after every material change, so the main menu's currency bar can refresh.
  static void setMaterialChangedHandler(std::function<void()> refresh);

  GuideStep getGuideStep() const { return static_cast<GuideStep>(guideStep); }
  void addGuideStep();

  int getUserId() const { return userId; }
  void setUserId(int id) { userId = id; }

  int getUserExp() const { return userExp; }
  void addUserExp(int n);
  void setUserExp(int exp);
  int getUserLevel() const;
  int getMaxLevel() const;
  int expToLevel(int exp) const;

  int getCurUseHeroId() const { return curUseHeroId; }
  void setCurUseHeroId(int id);
  int getCurUseServer() const { return curUseServer; }
  void setCurUseServer(int id);
  int getCurMapId() const { return curMapId; }
  void changeCurMapId(int mapId);
  int getKillEnemy() const { return killEnemy; }
  void addKillEnemy(int num);

  const std::string& getAccount() const { return account; }
  void setAccount(const std::string& text);
  const std::string& getPassword() const { return password; }
  // Kept in the credential store; an empty password removes the stored one.
  void setPassword(const std::string& text);
  const std::string& getName() const { return name; }
  void setName(const std::string& text);

  bool getIsOpenMusic() const { return isOpenMusic; }
  void setIsOpenMusic(bool on);
  bool getIsOpenSound() const { return isOpenSound; }
  void setIsOpenSound(bool on);
  bool getIsOpenVibrate() const { return isOpenVibrate; }
  void setIsOpenVibrate(bool on);
  int getLanguage() const { return language; }
  void setLanguage(int id);
  int getGraphicLevel() const { return graphicLevel; }
  void setGraphicLevel(int level);
  int getFpsLevel() const { return fpsLevel; }
  // Only stores; the caller applies the frame rate.
  void setFpsLevel(int level);

  // Talent points; 0 for a hero without a talent string.
  int getHeroAddPoint(int heroId, HeroBaseDataType type) const;
  void setHeroAddPoint(int heroId, HeroBaseDataType type, int value);
  // No limit check here: the hero screen keeps counts at 10 or below.
  void addHeroAddPoint(int heroId, HeroBaseDataType type);
  void clearHeroAddPoint(int heroId);

  int getMaterial(int id) const;
  int getMaterial(MaterialType type) const { return getMaterial(static_cast<int>(type)); }
  // Adds num (negative to spend); the balance never goes below 0. Spending more than the
  // balance is not refused: screens check balances first.
  void changeMaterial(int id, int num);
  void changeMaterial(MaterialType type, int num);
  // Grants a material list "id:count;id:count"; empty parts are skipped, malformed ones logged.
  void changeMaterial(const std::string& reward);

  bool isUnlockSkin(int id) const;
  bool isUnlockWeapon(int id) const;
  void unlockSkin(int id);
  void unlockWeapon(int id);
  void changeHeroUseSkin(int heroId, int skinId);
  void changeHeroUseWeapon(int heroId, int weaponId);
  int getHeroCurUseSkin(int heroId) const;
  int getHeroCurUseWeapon(int heroId) const;
  // Up to level 3; at 3 shows "当前技能已满级，不可再升级" and changes nothing.
  void upgradeHeroSkillLevel(int heroId);
  int getHeroCurSkillLevel(int heroId) const;

  bool checkAchievementIsGet(int id) const;
  // Marks the achievement claimed; the reward is granted by the claim screen.
  void getAchievementReward(int id);
  // Raises the map's cleared level; never lowers it.
  void setPassMapLevel(int mapId, int level);
  int getPassMapLevel(int mapId) const;

  // Debug wipe: deletes every key of the store (also the keys other parts write directly,
  // such as the volumes and gift codes) and the stored password. Memory keeps its values until
  // the next start.
  static void clearAllData();

  // A hero's default skin: the first skin row of that hero with getMethod 0, else skin 1.
  static int defaultSkinOf(int heroId);
  static int defaultWeaponOf(int heroId);

private:
  UserData() = default;

  void readPassword();
  void setHeroPointCount(int heroId, HeroBaseDataType type, int value, const char* op);
  void showToast(const std::string& text) const;
};
