/*
 * Checks the player profile against a key-value store: what it reads at start, what it falls back
 * to when a key is absent or unusable, and what its setters write back. Most tests seed keys
 * through store(), call initProfile() to read them, then compare getters, public fields and stored
 * keys; restart() reads again to show what outlives a run. Values held in memory have to be seeded
 * before that read, while material balances are looked up in the store on demand and can be
 * changed later. Log lines, toasts and handler calls count as results too, so their exact text
 * matters.
 */
#include "game/data/UserData.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <functional>
#include <memory>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "engine/store/CredentialStore.h"
#include "engine/store/KeyValueStore.h"
#include "game/data/LanguageManager.h"
#include "support/saveholder.h"
#include "tests/game/data/UserDataFixture.h"

namespace userdata_test {
namespace {


// ---- first start ---------------------------------------------------------------------------------

TEST_F(UserDataTest, FirstStartStoresAGeneratedNameAndTheDefaults) {
  // Nothing is seeded, so what follows is either a built-in default or a value taken from the
  // first free table row.
  UserData& u = initProfile();

  // regex_match has to cover the whole string, and the first digit excludes 0, so the number runs
  // from 1000 to 9999.
  EXPECT_TRUE(std::regex_match(u.getName(), std::regex("Name[1-9][0-9]{3}"))) << u.getName();
  // The generated name must already be in the store at this point, or the next start would make up
  // another one.
  EXPECT_EQ(store().getString("name", ""), u.getName());

  EXPECT_EQ(u.getGuideStep(), GuideStep::FirstEnterMainLayer);
  EXPECT_EQ(u.getUserExp(), 0);
  EXPECT_EQ(u.getUserLevel(), 1);
  EXPECT_EQ(u.getCurUseHeroId(), 1);
  EXPECT_EQ(u.getCurUseServer(), 1);
  EXPECT_EQ(u.getCurMapId(), 1);
  EXPECT_EQ(u.getKillEnemy(), 0);
  EXPECT_EQ(u.getAccount(), "");
  EXPECT_EQ(u.getPassword(), "");
  EXPECT_TRUE(u.getIsOpenMusic());
  EXPECT_TRUE(u.getIsOpenSound());
  EXPECT_TRUE(u.getIsOpenVibrate());
  EXPECT_EQ(u.getLanguage(), 1);
  EXPECT_EQ(u.getGraphicLevel(), 2);
  EXPECT_EQ(u.getFpsLevel(), 2);
  // Init also applies the frame rate level to the engine: level 2 gives 60 here, and level 1 gives
  // 30 in InitReadsEveryStoredKey.
  EXPECT_EQ(engine().targetFrameRate(), 60);

  for (int hero : {1, 2, 3}) {
    // at() throws for a missing hero, so this also proves that init made an entry for the hero
    // without any stored string. The string holds five counts, each closed by a colon.
    EXPECT_EQ(u.allHeroAddPoint.at(hero), "0:0:0:0:0:") << hero;
    EXPECT_EQ(u.getHeroCurSkillLevel(hero), 1) << hero;
  }
  // The first free row of the hero, or id 1 for a hero without one.
  EXPECT_EQ(u.getHeroCurUseSkin(1), 12);
  EXPECT_EQ(u.getHeroCurUseSkin(2), 21);
  EXPECT_EQ(u.getHeroCurUseSkin(3), 1);
  EXPECT_EQ(u.getHeroCurUseWeapon(1), 31);
  EXPECT_EQ(u.getHeroCurUseWeapon(2), 41);
  EXPECT_EQ(u.getHeroCurUseWeapon(3), 1);
  // The free rows 12, 13 and 21 are owned without any stored key. The id 1 that hero 3 falls back
  // to is worn but not listed as owned.
  EXPECT_EQ(u.unlockSkinList, (std::vector<int>{12, 13, 21}));
  EXPECT_EQ(u.unlockWeaponList, (std::vector<int>{31, 41}));
  EXPECT_TRUE(u.hasGetAchievement.empty());
  EXPECT_EQ(u.getPassMapLevel(1), 0);
  EXPECT_EQ(u.getPassMapLevel(2), 0);
  EXPECT_EQ(u.getMaterial(MaterialType::Gold), 0);
}

TEST_F(UserDataTest, TheGeneratedNameIsKeptAcrossStarts) {
  // The name is copied into a string before the restart, so the comparison is between two reads
  // and not between one object and itself.
  std::string first = initProfile().getName();
  EXPECT_EQ(restart().getName(), first);
}

TEST_F(UserDataTest, GetInstanceAloneReadsNothing) {
  store().setInt("userExp", 40);
  store().setString("name", "Kept");
  // profile() gives the instance without the init step, so the two seeded keys must stay unread.
  UserData& u = profile();
  EXPECT_EQ(u.userExp, 0);
  // 0 and not 1: the default hero is filled in by init, whereas curMapId already starts at 1.
  EXPECT_EQ(u.curUseHeroId, 0);
  EXPECT_EQ(u.curMapId, 1);
  EXPECT_EQ(u.name, "");
  EXPECT_TRUE(u.allHeroAddPoint.empty());
}

// ---- reading a stored profile ----------------------------------------------------------------------

TEST_F(UserDataTest, InitReadsEveryStoredKey) {
  // The numbers and strings seeded here differ from the defaults of the first start, so a key that
  // init skipped would show up as a default below.
  store().setInt("guideStep", 3);
  store().setInt("userExp", 150);
  store().setInt("curUseHeroId", 2);
  store().setInt("curUseServer", 4);
  store().setInt("curMapId", 2);
  store().setInt("killEnemy", 77);
  store().setString("account", "ann");
  store().setInt("isOpenMusic", 0);
  store().setInt("isOpenSound", 0);
  store().setInt("isOpenVibrate", 0);
  store().setInt("language", 2);
  store().setInt("graphicLevel", 3);
  store().setInt("fpsLevel", 1);
  store().setString("name", "Ann");
  // Read by position: Atk is the second count (3), SuckBlood the fifth (10), and HP the first (0).
  store().setString("heroPoint2", "0:3:0:0:10:");
  store().setInt("achievement2", 1);
  store().setInt("achievement3", 7);  // any non-zero counts
  store().setInt("skin11", 1);
  store().setInt("skin22", 1);
  store().setInt("weapon42", 1);
  store().setInt("heroCurUseSkin1", 11);
  store().setInt("heroCurUseWeapon2", 42);
  store().setInt("heroCurSkillLevel3", 3);
  store().setInt("mapId2", 9);

  UserData& u = initProfile();
  EXPECT_EQ(u.getGuideStep(), GuideStep::FirstEnterHeroLayer);
  EXPECT_EQ(u.getUserExp(), 150);
  // Level is not stored but worked out from experience: 150 lies between the steps at 100 and 300,
  // which gives level 2.
  EXPECT_EQ(u.getUserLevel(), 2);
  EXPECT_EQ(u.getCurUseHeroId(), 2);
  EXPECT_EQ(u.getCurUseServer(), 4);
  EXPECT_EQ(u.getCurMapId(), 2);
  EXPECT_EQ(u.getKillEnemy(), 77);
  EXPECT_EQ(u.getAccount(), "ann");
  EXPECT_FALSE(u.getIsOpenMusic());
  EXPECT_FALSE(u.getIsOpenSound());
  EXPECT_FALSE(u.getIsOpenVibrate());
  EXPECT_EQ(u.getLanguage(), 2);
  EXPECT_EQ(u.getGraphicLevel(), 3);
  EXPECT_EQ(u.getFpsLevel(), 1);
  EXPECT_EQ(engine().targetFrameRate(), 30);
  EXPECT_EQ(u.getName(), "Ann");
  EXPECT_EQ(u.getHeroAddPoint(2, HeroBaseDataType::Atk), 3);
  EXPECT_EQ(u.getHeroAddPoint(2, HeroBaseDataType::SuckBlood), 10);
  EXPECT_EQ(u.getHeroAddPoint(2, HeroBaseDataType::HP), 0);
  // The list holds the achievement ids and not the stored numbers, so the 7 under achievement3
  // appears as 3.
  EXPECT_EQ(u.hasGetAchievement, (std::vector<int>{2, 3}));
  EXPECT_TRUE(u.checkAchievementIsGet(3));
  EXPECT_FALSE(u.checkAchievementIsGet(1));
  // A special skin is owned only through its key; a bought one likewise.
  EXPECT_EQ(u.unlockSkinList, (std::vector<int>{11, 12, 13, 21, 22}));
  EXPECT_EQ(u.unlockWeaponList, (std::vector<int>{31, 41, 42}));
  // Weapon 32 has a row of its own, but without a weapon32 key it is not owned.
  EXPECT_FALSE(u.isUnlockWeapon(32));
  EXPECT_EQ(u.getHeroCurUseSkin(1), 11);
  // No heroCurUseSkin2 was seeded, so hero 2 still wears the first free row although it also owns
  // skin 22.
  EXPECT_EQ(u.getHeroCurUseSkin(2), 21);
  EXPECT_EQ(u.getHeroCurUseWeapon(2), 42);
  EXPECT_EQ(u.getHeroCurSkillLevel(3), 3);
  EXPECT_EQ(u.getPassMapLevel(1), 0);
  EXPECT_EQ(u.getPassMapLevel(2), 9);
}

TEST_F(UserDataTest, AStoredValueOfTheWrongKindReadsTheDefaultAndLogs) {
  store().setString("userExp", "lots");
  // Text that looks like a number is not converted: "2" under an integer key reads as the default
  // 1.
  store().setString("curUseHeroId", "2");
  UserData& u = initProfile();
  EXPECT_EQ(u.getUserExp(), 0);
  EXPECT_EQ(u.getCurUseHeroId(), 1);
  EXPECT_TRUE(log().contains("userExp"));
  EXPECT_EQ(store().getString("userExp", ""), "lots");  // left alone, nothing lost
}

// Values no row or rule allows read as their default: an equipped weapon without a row left the
// archer and the mage unable to attack, and balances came back negative.
TEST_F(UserDataTest, StoredValuesWithoutARowOrBelowZeroReadAsTheirDefault) {
  // Each case stores one integer, starts the profile again and reads it back through its own
  // getter, so one loop can cover keys of very different kinds.
  struct Case {
    const char* key;
    int32_t stored;
    std::function<int(UserData&)> read;
    int expected;
  };
  // An equipped id must have a row that belongs to the same hero. Weapon 41 exists but is hero
  // 2's, so hero 1 gets 31. Ownership is not asked for: 32 is accepted although no weapon32 key is
  // stored.
  const std::vector<Case> cases = {
      {"heroCurUseWeapon1", 99, [](UserData& u) { return u.getHeroCurUseWeapon(1); }, 31},
      {"heroCurUseWeapon1", 0, [](UserData& u) { return u.getHeroCurUseWeapon(1); }, 31},
      {"heroCurUseWeapon1", 2147483647, [](UserData& u) { return u.getHeroCurUseWeapon(1); }, 31},
      {"heroCurUseWeapon1", 41, [](UserData& u) { return u.getHeroCurUseWeapon(1); }, 31},  // hero 2's
      {"heroCurUseWeapon1", 32, [](UserData& u) { return u.getHeroCurUseWeapon(1); }, 32},  // a row of its own
      {"heroCurUseSkin2", -7, [](UserData& u) { return u.getHeroCurUseSkin(2); }, 21},
      {"heroCurUseSkin3", 5, [](UserData& u) { return u.getHeroCurUseSkin(3); }, 1},  // hero 3 wears id 1
      {"heroCurSkillLevel1", 0, [](UserData& u) { return u.getHeroCurSkillLevel(1); }, 1},
      {"heroCurSkillLevel1", 5, [](UserData& u) { return u.getHeroCurSkillLevel(1); }, 5},  // kept: upgrade refuses
      {"curUseHeroId", 99, [](UserData& u) { return u.getCurUseHeroId(); }, 1},
      {"curMapId", 7, [](UserData& u) { return u.getCurMapId(); }, 1},
      {"material_1", -500, [](UserData& u) { return u.getMaterial(MaterialType::Gold); }, 0},
      {"material_2", -1, [](UserData& u) {
         // The bad balance counts as 0 before the sum, so the result is 30; adding to the raw -1
         // would give 29.
         u.changeMaterial(MaterialType::Diamond, 30);
         return u.getMaterial(MaterialType::Diamond);
       }, 30},
      {"killEnemy", -5, [](UserData& u) { return u.getKillEnemy(); }, 0},
      {"userExp", -10, [](UserData& u) { return u.getUserExp(); }, 0},
      {"mapId2", -3, [](UserData& u) { return u.getPassMapLevel(2); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
    // The key has to be written before restart(), because init is where the values held in memory
    // are read.
    store().setInt(c.key, c.stored);
    UserData& u = restart();
    log().clear();
    EXPECT_EQ(c.read(u), c.expected);
    // Removing the key keeps the cases apart; otherwise a bad value from one would still be there
    // while the next one is read.
    store().deleteKey(c.key);
  }
  // The same rule holds inside a talent string: the -3 at the Atk position reads as 0.
  store().setString("heroPoint2", "0:-3:0:0:0:");
  EXPECT_EQ(restart().getHeroAddPoint(2, HeroBaseDataType::Atk), 0);
}

TEST_F(UserDataTest, AValueReadAsItsDefaultIsLoggedOnceAndLeftInTheStore) {
  store().setInt("heroCurUseWeapon1", 99);
  store().setInt("material_1", -500);
  UserData& u = initProfile();
  // Repeated reads of the same bad balance must not repeat the log line, although the balance is
  // looked up again. The count of 1 below would otherwise grow with the loop.
  for (int i = 0; i < 3; ++i) u.getMaterial(MaterialType::Gold);
  EXPECT_EQ(log().count("\"heroCurUseWeapon1\" holds weapon 99, which has no row; reading the default 31"), 1u);
  EXPECT_EQ(log().count("\"material_1\" holds -500, below zero; reading 0"), 1u);
  EXPECT_EQ(store().getInt("heroCurUseWeapon1", 0), 99) << "nothing is written for a read";
}

// Nothing of this run will be kept: the profile has the words for the player.
TEST_F(UserDataTest, ARunThatCannotSaveHasAWarningForThePlayer) {
  // Both ways of losing persistence must give a warning, but with different words, so the text is
  // part of the case.
  struct Case {
    const char* name;
    bool otherCopy;  // else the data folder cannot be made
    const char* warning;
  };
  for (const Case& c : {Case{"another copy holds the save", true, "存档已被占用，本局进度不会保存"},
                        Case{"the folder cannot be made", false, "存档无法写入，本局进度不会保存"}}) {
    SCOPED_TRACE(c.name);
    resetProfileState();
    // Declared inside the loop so that the other holder lives through the init and the checks, and
    // lets go of the save before the next case starts.
    std::unique_ptr<fh::test::SaveHolder> holder;
    // The holder occupies the save in the same data folder. In the other case the folder would
    // have to lie below /dev/null, which is not a directory, so creating it fails.
    if (c.otherCopy) holder = std::make_unique<fh::test::SaveHolder>(dataDir());
    else fh::setDataDir("/dev/null/fourheroes");
    EXPECT_EQ(initProfile().notSavingWarning, c.warning);
    EXPECT_FALSE(store().isPersistent());
    // Restores the usual folder, which the next case and the saving run after the loop both depend
    // on.
    fh::setDataDir(dataDir());
  }
  // With the holder gone and the folder restored, the same steps must leave the warning empty.
  // This shows that the two cases above failed because of their setup.
  resetProfileState();
  EXPECT_EQ(initProfile().notSavingWarning, "") << "a run that saves says nothing";
}

TEST_F(UserDataTest, InitBindsTheLanguageSettingToTheProfile) {
  UserData& u = initProfile();
  // Stores 1 first, so the 2 found afterwards can only come from the switch.
  store().setInt("language", 1);
  // The binding works in both directions: a switch through LanguageManager reaches the profile and
  // the store, and setLanguage() on the profile reaches LanguageManager.
  EXPECT_TRUE(LanguageManager::switchLanguage(2));
  EXPECT_EQ(u.getLanguage(), 2);
  EXPECT_EQ(store().getInt("language", 0), 2);
  u.setLanguage(1);
  EXPECT_EQ(LanguageManager::getCurLanguageId(), 1);
}

// ---- booleans ------------------------------------------------------------------------------------

TEST_F(UserDataTest, SwitchesAreStoredAsIntegerOneOrZero) {
  UserData& u = initProfile();
  u.setIsOpenMusic(false);
  u.setIsOpenSound(true);
  u.setIsOpenVibrate(false);
  EXPECT_EQ(store().kindOf("isOpenMusic"), fh::KeyValueStore::Kind::Int);
  // The fallback of -1 tells a stored 0 from a missing key; with a fallback of 0 both would pass.
  EXPECT_EQ(store().getInt("isOpenMusic", -1), 0);
  EXPECT_EQ(store().getInt("isOpenSound", -1), 1);
  EXPECT_EQ(store().getInt("isOpenVibrate", -1), 0);

  // A false switch reads false although its default is true; any non-zero integer reads true.
  store().setInt("isOpenSound", 5);
  // Only a new read proves that a stored 0 is honoured, since the current instance already holds
  // false in memory.
  UserData& again = restart();
  EXPECT_FALSE(again.getIsOpenMusic());
  EXPECT_TRUE(again.getIsOpenSound());
  EXPECT_FALSE(again.getIsOpenVibrate());
}

// ---- talent strings --------------------------------------------------------------------------------

struct TalentCase {
  const char* stored;  // nullptr: nothing stored
  // Add raises the chosen count by one and ignores value, Set writes value itself, and Clear
  // ignores both type and value.
  enum Op { Add, Set, Clear } op;
  HeroBaseDataType type;
  int value;
  const char* expected;
};

// Takes WithParamInterface and not TestWithParam, because UserDataTest already brings the gtest
// Test base and a second one would make the class ambiguous.
class UserDataTalentTest : public UserDataTest, public ::testing::WithParamInterface<TalentCase> {};

TEST_P(UserDataTalentTest, WritesTheStringInMemoryAndInTheStore) {
  const TalentCase& c = GetParam();
  // With nullptr the key stays absent, so the operation starts from the default string of zeros
  // and not from an empty one.
  if (c.stored) store().setString("heroPoint2", c.stored);
  UserData& u = initProfile();
  switch (c.op) {
    case TalentCase::Add: u.addHeroAddPoint(2, c.type); break;
    case TalentCase::Set: u.setHeroAddPoint(2, c.type, c.value); break;
    case TalentCase::Clear: u.clearHeroAddPoint(2); break;
  }
  // Memory and store are compared separately, since a change made in one place alone would look
  // right until the next start.
  EXPECT_EQ(u.allHeroAddPoint.at(2), c.expected);
  // The fallback "absent" matches no expected string, so a key that was not written fails here.
  EXPECT_EQ(store().getString("heroPoint2", "absent"), c.expected);
  EXPECT_EQ(u.allHeroAddPoint.at(1), "0:0:0:0:0:");  // other heroes untouched
}

// Counts sit at fixed positions: HP first, Atk second, Speed fourth, SuckBlood fifth. Setting
// SuckBlood to 4 in "1:2:" therefore has to fill the third and fourth with zeros, giving
// "1:2:0:0:4:".
INSTANTIATE_TEST_SUITE_P(
    UserData, UserDataTalentTest,
    ::testing::Values(TalentCase{nullptr, TalentCase::Add, HeroBaseDataType::Atk, 0, "0:1:0:0:0:"},
                      TalentCase{"0:3:0:0:10:", TalentCase::Add, HeroBaseDataType::Atk, 0, "0:4:0:0:10:"},
                      TalentCase{"0:0:0:0:0:", TalentCase::Set, HeroBaseDataType::SuckBlood, 10, "0:0:0:0:10:"},
                      TalentCase{"0:3:0:0:10:", TalentCase::Set, HeroBaseDataType::HP, 7, "7:3:0:0:10:"},
                      // No limit here: the hero screen stops at 10.
                      TalentCase{"0:0:0:10:0:", TalentCase::Add, HeroBaseDataType::Speed, 0, "0:0:0:11:0:"},
                      TalentCase{"2:3:4:5:6:", TalentCase::Clear, HeroBaseDataType::HP, 0, "0:0:0:0:0:"},
                      // A short string keeps the counts at their positions.
                      TalentCase{"1:2:", TalentCase::Set, HeroBaseDataType::SuckBlood, 4, "1:2:0:0:4:"}));

// An empty string is treated differently from a short one: it reads as zero but is not filled up,
// and writes to it are refused.
TEST_F(UserDataTest, AnEmptyTalentStringReadsZeroAndRefusesWrites) {
  store().setString("heroPoint1", "");
  UserData& u = initProfile();
  EXPECT_EQ(u.getHeroAddPoint(1, HeroBaseDataType::Atk), 0);

  u.addHeroAddPoint(1, HeroBaseDataType::Atk);
  u.setHeroAddPoint(1, HeroBaseDataType::HP, 3);
  u.clearHeroAddPoint(1);
  // Add, set and clear all refuse with the same message, so the count must be three. Its prefix
  // names setHeroAddPoint whichever of them was called.
  EXPECT_EQ(log().count("setHeroAddPoint:找不到heroId：1"), 3u);
  EXPECT_EQ(u.allHeroAddPoint.at(1), "");
  // The refused writes leave the stored empty string as it was; "absent" would mean that the key
  // had been removed.
  EXPECT_EQ(store().getString("heroPoint1", "absent"), "");

  u.addHeroAddPoint(9, HeroBaseDataType::Atk);  // not a hero of the table
  EXPECT_TRUE(log().contains("setHeroAddPoint:找不到heroId：9"));
  // A refused write must not create a key for a hero the table does not know.
  EXPECT_FALSE(store().hasKey("heroPoint9"));
}

// ---- materials --------------------------------------------------------------------------------

struct MaterialCase {
  // Gold is material 1 and diamonds are material 2, both in the store keys and in the reward text.
  int gold, diamonds;  // balances before
  const char* reward;
  int goldAfter, diamondsAfter;
};

class UserDataMaterialListTest : public UserDataTest, public ::testing::WithParamInterface<MaterialCase> {};

// A reward is a list of id:amount parts split by semicolons, and empty parts count for nothing
// wherever they stand. Parts apply one after the other: "1:1;1:2" on 7 gold gives 8 and then 10,
// and "1:-80" on 50 stops at 0.
TEST_P(UserDataMaterialListTest, GrantsEveryPartAndSkipsEmptyOnes) {
  const MaterialCase& c = GetParam();
  store().setInt("material_1", c.gold);
  store().setInt("material_2", c.diamonds);
  UserData& u = initProfile();
  u.changeMaterial(std::string(c.reward));
  EXPECT_EQ(u.getMaterial(MaterialType::Gold), c.goldAfter);
  EXPECT_EQ(u.getMaterial(MaterialType::Diamond), c.diamondsAfter);
}

INSTANTIATE_TEST_SUITE_P(UserData, UserDataMaterialListTest,
                         ::testing::Values(MaterialCase{0, 0, "1:100;;2:5;", 100, 5},
                                           MaterialCase{10, 3, ";1:100;2:5", 110, 8},
                                           MaterialCase{50, 0, "", 50, 0},
                                           MaterialCase{50, 4, "1:-80;2:-1", 0, 3},
                                           // A malformed part is left out, the others still count.
                                           MaterialCase{0, 0, "1:abc;2:5", 0, 5},
                                           MaterialCase{7, 0, "1:1;1:2", 10, 0}));

TEST_F(UserDataTest, ChangeMaterialFloorsAtZeroAndStoresAtOnce) {
  UserData& u = initProfile();
  // Written after init on purpose: the change below has to start from this 300 and not from a
  // balance remembered at start.
  store().setInt("material_1", 300);
  u.changeMaterial(MaterialType::Gold, -500);
  // 300 - 500 would be -200; the balance stops at 0, and the change is carried out and not
  // refused.
  EXPECT_EQ(store().getInt("material_1", -1), 0);
  EXPECT_TRUE(log().contains("changeMaterial id=Gold  num=-500"));

  // The overload taking a plain integer logs the number, while the enum overload above logs the
  // name. Id 10 is the same material as MaterialType::Talent.
  u.changeMaterial(10, 3);
  EXPECT_EQ(u.getMaterial(MaterialType::Talent), 3);
  EXPECT_TRUE(log().contains("changeMaterial id=10  num=3"));

  // Balances are never cached: a change made in the store shows at once.
  store().setInt("material_2", 42);
  EXPECT_EQ(u.getMaterial(2), 42);

  // One below the largest int: adding 10 directly would overflow, which is undefined for signed
  // numbers, so the sum has to be capped at INT_MAX.
  store().setInt("material_1", INT_MAX - 1);
  u.changeMaterial(MaterialType::Gold, 10);
  EXPECT_EQ(u.getMaterial(MaterialType::Gold), INT_MAX);
}

TEST_F(UserDataTest, EveryGrantedPartRefreshesTheCurrencyBar) {
  UserData& u = initProfile();
  int refreshes = 0;
  // The handler is static and captures a local of this test by reference, so it must not be called
  // once the test has returned.
  UserData::setMaterialChangedHandler([&] { ++refreshes; });
  u.changeMaterial(std::string("1:100;;2:5;"));
  // Two refreshes for two real parts; the empty part between the semicolons causes none.
  EXPECT_EQ(refreshes, 2);
  EXPECT_TRUE(log().contains("changeMaterial id=1  num=100"));
  EXPECT_TRUE(log().contains("changeMaterial id=2  num=5"));
}

// ---- experience and level -----------------------------------------------------------------------

TEST_F(UserDataTest, LevelFollowsExperience) {
  UserData& u = initProfile();
  // The pairs sit on both sides of each step: 99 is still level 1 and 100 is level 2, 299 is level
  // 2 and 300 is level 3. Experience far beyond the last step stays at level 3.
  const std::vector<std::pair<int, int>> cases = {{0, 1}, {99, 1}, {100, 2}, {299, 2}, {300, 3}, {5000, 3}};
  for (auto [exp, level] : cases) {
    u.setUserExp(exp);
    EXPECT_EQ(u.getUserLevel(), level) << exp;
    // The conversion is asked directly as well, so that it and the level of the profile cannot
    // drift apart.
    EXPECT_EQ(u.expToLevel(exp), level) << exp;
  }
  EXPECT_EQ(u.getMaxLevel(), 3);
}

TEST_F(UserDataTest, ExperienceSetAndAddAreStored) {
  store().setInt("userExp", 40);
  UserData& u = initProfile();
  u.setUserExp(250);
  EXPECT_EQ(u.getUserExp(), 250);
  EXPECT_EQ(store().getInt("userExp", 0), 250);
  // Adds to the value set before, 250 + 60 = 310, which also crosses the step at 300 and so raises
  // the level to 3.
  u.addUserExp(60);
  EXPECT_EQ(store().getInt("userExp", 0), 310);
  EXPECT_EQ(u.getUserLevel(), 3);
}

// ---- maps, achievements, skins, weapons, skills ------------------------------------------------

TEST_F(UserDataTest, SetPassMapLevelNeverLowers) {
  UserData& u = initProfile();
  u.setPassMapLevel(1, 3);
  // A lower result must change neither memory nor store; the equal value and the 0 further down
  // test the same rule at its edges.
  u.setPassMapLevel(1, 2);
  EXPECT_EQ(u.getPassMapLevel(1), 3);
  EXPECT_EQ(store().getInt("mapId1", -1), 3);
  u.setPassMapLevel(1, 3);
  u.setPassMapLevel(1, 0);
  EXPECT_EQ(store().getInt("mapId1", -1), 3);
  u.setPassMapLevel(1, 4);
  EXPECT_EQ(u.getPassMapLevel(1), 4);
  EXPECT_EQ(u.getPassMapLevel(2), 0);
  // Asking for the progress of map 2 must not create its key.
  EXPECT_FALSE(store().hasKey("mapId2"));
}

// Owning and wearing are stored apart: skin11 = 1 says that the skin is owned, heroCurUseSkin1 =
// 11 that hero 1 wears it.
TEST_F(UserDataTest, SkinsAndWeaponsAreOwnedAndEquippedThroughTheStore) {
  UserData& u = initProfile();
  EXPECT_FALSE(u.isUnlockSkin(11));
  u.unlockSkin(11);
  u.unlockSkin(11);  // a second purchase changes no answer
  u.unlockWeapon(32);
  EXPECT_TRUE(u.isUnlockSkin(11));
  EXPECT_TRUE(u.isUnlockWeapon(32));
  EXPECT_EQ(store().getInt("skin11", 0), 1);
  EXPECT_EQ(store().getInt("weapon32", 0), 1);

  u.changeHeroUseSkin(1, 11);
  u.changeHeroUseWeapon(1, 32);
  EXPECT_EQ(u.getHeroCurUseSkin(1), 11);
  EXPECT_EQ(u.getHeroCurUseWeapon(1), 32);
  EXPECT_EQ(store().getInt("heroCurUseSkin1", 0), 11);
  EXPECT_EQ(store().getInt("heroCurUseWeapon1", 0), 32);
  EXPECT_TRUE(log().contains("修改英雄1当前使用皮肤：11"));
  EXPECT_TRUE(log().contains("修改英雄1当前使用武器：32"));
}

TEST_F(UserDataTest, SkillLevelStopsAtThreeWithAToast) {
  UserData& u = initProfile();
  std::vector<std::string> toasts;
  UserData::setToastHandler([&](const std::string& t) { toasts.push_back(t); });
  // Skills start at level 1, so two upgrades reach the limit of 3 without a toast. The third is
  // refused: it leaves memory and store at 3 and sends exactly one toast.
  u.upgradeHeroSkillLevel(2);
  u.upgradeHeroSkillLevel(2);
  EXPECT_TRUE(toasts.empty());
  EXPECT_EQ(u.getHeroCurSkillLevel(2), 3);
  EXPECT_EQ(store().getInt("heroCurSkillLevel2", 0), 3);
  u.upgradeHeroSkillLevel(2);
  EXPECT_EQ(u.getHeroCurSkillLevel(2), 3);
  EXPECT_EQ(store().getInt("heroCurSkillLevel2", 0), 3);
  EXPECT_EQ(toasts, (std::vector<std::string>{"当前技能已满级，不可再升级"}));
}

TEST_F(UserDataTest, AchievementClaimIsStoredAndGrantsNothing) {
  UserData& u = initProfile();
  u.getAchievementReward(2);
  EXPECT_TRUE(u.checkAchievementIsGet(2));
  EXPECT_EQ(store().getInt("achievement2", 0), 1);
  // Claiming only marks the achievement; the balance stays at 0, so handing out the reward is left
  // to the caller.
  EXPECT_EQ(u.getMaterial(MaterialType::Diamond), 0);
}

TEST_F(UserDataTest, SimpleSettersStoreAtOnce) {
  UserData& u = initProfile();
  // Setters are checked through the store and not through getters, because the rule here is that
  // the value is written during the call and not at some later save.
  u.addGuideStep();
  u.setCurUseHeroId(3);
  u.setCurUseServer(7);
  u.changeCurMapId(2);
  u.addKillEnemy(5);
  // Kills add up over calls, 5 + 6 = 11, and the sum is what gets stored.
  u.addKillEnemy(6);
  u.setAccount("bob");
  u.setName("Bob");
  u.setGraphicLevel(1);
  u.setFpsLevel(1);
  u.setUserId(99);
  EXPECT_EQ(store().getInt("guideStep", -1), 1);
  EXPECT_EQ(store().getInt("curUseHeroId", -1), 3);
  EXPECT_EQ(store().getInt("curUseServer", -1), 7);
  EXPECT_EQ(store().getInt("curMapId", -1), 2);
  EXPECT_EQ(store().getInt("killEnemy", -1), 11);
  EXPECT_EQ(store().getString("account", ""), "bob");
  EXPECT_EQ(store().getString("name", ""), "Bob");
  EXPECT_EQ(store().getInt("graphicLevel", -1), 1);
  EXPECT_EQ(store().getInt("fpsLevel", -1), 1);
  EXPECT_EQ(engine().targetFrameRate(), 60);  // the settings screen applies it, not the setter
  EXPECT_EQ(u.getUserId(), 99);
  // The user id lives in memory only and leaves no key behind.
  EXPECT_FALSE(store().hasKey("userId"));
}

// ---- wiping ----------------------------------------------------------------------------------------

TEST_F(UserDataTest, ClearAllDataWipesEveryKeyAndThePasswordButNotMemory) {
  UserData& u = initProfile();
  u.changeMaterial(MaterialType::Gold, 500);
  // The password is kept in the credential store and not among the keys, so the wipe has to clear
  // a second place.
  u.setPassword("wipe-me-9");
  // These keys add float, integer and string entries beside those of the profile, so a wipe
  // limited to one kind would be noticed.
  store().setFloat("MusicVolume", 0.25f);
  store().setFloat("SoundVolume", 0.5f);
  store().setInt("GiftKey_FH2024", 1);
  store().setString("beforeGetRewardTime1", "1700000000");
  std::string name = u.getName();

  UserData::clearAllData();

  // The fallback 1.0 differs from the stored 0.25, so getting it back proves that the key is gone.
  EXPECT_FLOAT_EQ(store().getFloat("MusicVolume", 1.0f), 1.0f);
  EXPECT_FLOAT_EQ(store().getFloat("SoundVolume", 1.0f), 1.0f);
  EXPECT_EQ(store().getInt("GiftKey_FH2024", 0), 0);
  EXPECT_EQ(store().getString("beforeGetRewardTime1", "0"), "0");
  // Gold drops to 0 at once although memory is not reset, because balances are read from the
  // store. The name below is held in memory and stays.
  EXPECT_EQ(u.getMaterial(MaterialType::Gold), 0);
  EXPECT_FALSE(store().hasKey("name"));
  EXPECT_FALSE(fh::CredentialStore::shared().load(UserData::kPasswordCredential).has_value());
  // Memory keeps its values until the next start.
  EXPECT_EQ(u.getName(), name);
  EXPECT_EQ(u.getPassword(), "wipe-me-9");

  // Only the new start brings memory in line with the wiped store: a name is stored again and the
  // password is empty.
  UserData& fresh = restart();
  EXPECT_NE(store().getString("name", ""), "");
  EXPECT_EQ(fresh.getPassword(), "");
}

// ---- a broken save -------------------------------------------------------------------------------

TEST_F(UserDataTest, ACorruptStoreIsMovedAsideAndTheProfileStartsWithDefaults) {
  std::string garbage(4096, '\0');
  // The text is 15 characters long without its closing null, so i % 15 repeats it and never copies
  // the null.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>("not a database "[i % 15]);
  // The temporary stream closes at the end of this statement, so the bytes are on disk before
  // initProfile() opens the file.
  std::ofstream(dataDir() / "prefs.sqlite", std::ios::binary) << garbage;

  UserData& u = initProfile();
  EXPECT_EQ(u.getUserExp(), 0);
  EXPECT_EQ(u.getCurUseHeroId(), 1);
  EXPECT_TRUE(std::regex_match(u.getName(), std::regex("Name[0-9]{4}")));

  const std::filesystem::path aside = store().movedAsidePath();
  // Stops here if nothing was moved, as the comparison below would have no file to read.
  ASSERT_FALSE(aside.empty());
  std::ifstream in(aside, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, garbage);  // moved, never deleted
  EXPECT_TRUE(log().contains(aside.string()));
  // After the move a new store takes the old one's place and does save, which the stored name
  // confirms.
  EXPECT_TRUE(store().isPersistent());
  EXPECT_EQ(store().getString("name", ""), u.getName());
}

}  // namespace
}  // namespace userdata_test
