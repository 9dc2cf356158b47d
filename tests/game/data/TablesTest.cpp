/*
 * Checks the table singletons on small fixture tables: loading on first use, lookups by one or two
 * key columns, and what comes back when nothing matches. Each test starts with no table loaded,
 * since TableFixture drops them before and after, so a test may edit or clear dataList without
 * touching the next. Row lookups return a pointer into dataList or null, while language text comes
 * back as a string, empty for an unknown key. The "edge" fixture and emptied lists cover data that
 * the good set lacks.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/game/data/TableFixture.h"

namespace {

using TablesTest = TableFixture;

TEST_F(TablesTest, GetInstanceLoadsOnceAndKeepsTheInstance) {
  // Looks at the static directly, because getInstance would load the table that is meant to be
  // still unloaded here.
  EXPECT_EQ(HeroConfigEntity::s_instance, nullptr);
  HeroConfigEntity* a = HeroConfigEntity::getInstance();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(HeroConfigEntity::s_instance.get(), a);
  EXPECT_EQ(a->dataList.size(), 3u);
  // Later calls neither reload nor replace: a changed row stays changed.
  a->dataList.pop_back();
  EXPECT_EQ(HeroConfigEntity::getInstance(), a);
  EXPECT_EQ(HeroConfigEntity::getInstance()->dataList.size(), 2u);
}

TEST_F(TablesTest, DuplicateKeysResolveToTheFirstRowInFileOrder) {
  EXPECT_EQ(HeroConfigEntity::getInstance()->getDataById(1)->name, "hero_name_1");
  EXPECT_EQ(HeroLevelEntity::getInstance()->getDataById(1, 1)->hp, 100);
  EXPECT_EQ(MapLevelEntity::getInstance()->getDataById(1, 1)->add_exp, 10);
  EXPECT_EQ(GiftKeyEntity::getInstance()->getDataByKey("VipCode")->reward, "1:100;2:5");
  EXPECT_EQ(LanguageEntity::getInstance()->getDataById("get", 2), "Get");
}

TEST_F(TablesTest, TwoColumnKeysNeedBothColumnsToMatch) {
  auto* levels = HeroLevelEntity::getInstance();
  EXPECT_EQ(levels->getDataById(1, 2)->hp, 120);
  EXPECT_EQ(levels->getDataById(2, 1)->hp, 150);
  // Rows (1, 2) and (2, 1) exist, so a lookup that matched on just one column would find something
  // for (2, 2).
  EXPECT_EQ(levels->getDataById(2, 2), nullptr);
  EXPECT_EQ(SkillEntity::getInstance()->getDataById(1, 3)->pay, "2:300");
  EXPECT_EQ(SkillEntity::getInstance()->getDataById(3, 1), nullptr);
  EXPECT_FLOAT_EQ(HeroPointEntity::getInstance()->getDataByPointId(0, 2)->value, 0.1f);
  EXPECT_EQ(HeroPointEntity::getInstance()->getDataByPointId(4, 2), nullptr);
}

TEST_F(TablesTest, AbsentKeysGiveNone) {
  EXPECT_EQ(EnemyConfigEntity::getInstance()->getDataByName(7), nullptr);
  // The key is the number 8 despite the method's name; "fire" is a column of the row it finds.
  EXPECT_EQ(EnemyConfigEntity::getInstance()->getDataByName(8)->name, "fire");
  EXPECT_EQ(HeroPointEntity::getInstance()->getDataByPointId(0, 0), nullptr);
  EXPECT_EQ(HeroConfigEntity::getInstance()->getDataById(5), nullptr);
  EXPECT_EQ(MapEntity::getInstance()->getDataById(0), nullptr);
  EXPECT_EQ(MapLevelEntity::getInstance()->getDataById(2, 1), nullptr);
  EXPECT_EQ(UserLevelEntity::getInstance()->getDataById(4), nullptr);
  EXPECT_EQ(MaterialEntity::getInstance()->getDataById(3), nullptr);
  EXPECT_EQ(ShopEntity::getInstance()->getDataById(3), nullptr);
  EXPECT_EQ(LanguageEntity::getInstance()->getDataById("nope", 1), "");
}

TEST_F(TablesTest, SingleColumnLookupsFindTheirRow) {
  EXPECT_EQ(AchievementEntity::getInstance()->getDataById(2)->param1, 100);
  EXPECT_EQ(MapEntity::getInstance()->getDataById(2)->allLevel, 4);
  EXPECT_EQ(MaterialEntity::getInstance()->getDataById(10)->name, "天赋点");
  EXPECT_EQ(ShopEntity::getInstance()->getDataById(2)->pay, "2:50");
  EXPECT_EQ(SkinEntity::getInstance()->getDataById(102)->pay, "2:200");
  EXPECT_EQ(WeaponEntity::getInstance()->getDataById(202)->getMethod, 1);
  EXPECT_EQ(LanguageListEntity::getInstance()->getDataById(3)->code, "JP");
  EXPECT_EQ(UserLevelEntity::getInstance()->getDataById(2)->exp, 100);
  EXPECT_EQ(GameBuffEntity::getInstance()->getDataById(5)->icon, "buff_atk");
}

TEST_F(TablesTest, LookupsReturnTheSharedRowNotACopy) {
  HeroConfigData* hero = HeroConfigEntity::getInstance()->getDataById(2);
  ASSERT_NE(hero, nullptr);
  // The pointer is the second row's own address, so an edit through it is seen by later lookups,
  // and adding or removing rows can leave it dangling.
  EXPECT_EQ(hero, &HeroConfigEntity::getInstance()->dataList[1]);
  hero->speed = 12.0f;
  EXPECT_FLOAT_EQ(HeroConfigEntity::getInstance()->getDataById(2)->speed, 12.0f);
}

TEST_F(TablesTest, GiftCodesCompareExactly) {
  auto* gifts = GiftKeyEntity::getInstance();
  EXPECT_TRUE(gifts->checkIsExist("VipCode"));
  // Other case, spaces at either end, a mere prefix and the empty text must all miss: nothing is
  // trimmed or folded.
  for (const char* code : {"vipcode", "VIPCODE", "VipCode ", " VipCode", "Vip", ""}) {
    EXPECT_FALSE(gifts->checkIsExist(code)) << code;
    EXPECT_EQ(gifts->getDataByKey(code), nullptr) << code;
  }
}

TEST_F(TablesTest, RandomBuffOnAOneRowTableIsThatRow) {
  auto* buffs = GameBuffEntity::getInstance();
  // With one row each draw must pick index 0; twenty draws make an index past the end likely to
  // show.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(buffs->getDataByRandom(), &buffs->dataList[0]);
  buffs->dataList.clear();
  EXPECT_EQ(buffs->getDataByRandom(), nullptr);
}

TEST_F(TablesTest, LanguageTextFollowsTheCodeOfTheLanguage) {
  auto* texts = LanguageEntity::getInstance();
  EXPECT_EQ(texts->getDataById("hp", 1), "生命");  // code CN
  EXPECT_EQ(texts->getDataById("hp", 2), "HP");    // code US
  EXPECT_EQ(texts->getDataById("hp", 3), "HP");    // any other code reads US
  fh::LogCapture log;
  EXPECT_EQ(texts->getDataById("hp", 9), "HP");  // not a languageList id: English, and said so
  EXPECT_TRUE(log.contains("language id 9"));
}

TEST_F(TablesTest, MaxLevelIsTheLastRowsLevel) {
  EXPECT_EQ(UserLevelEntity::getInstance()->getMaxLevel(), 3);
  useFixture("edge");
  // The last row decides, not the highest value, so the 5 in the middle is passed over.
  EXPECT_EQ(UserLevelEntity::getInstance()->getMaxLevel(), 3);  // rows 1, 5, 3
  UserLevelEntity::getInstance()->dataList.clear();
  EXPECT_EQ(UserLevelEntity::getInstance()->getMaxLevel(), 0);
}

TEST_F(TablesTest, ExpToLevelUsesThresholdsAndCapsAtTheLastRow) {
  // Thresholds: level 1 at 0, level 2 at 100, level 3 at 300.
  auto* levels = UserLevelEntity::getInstance();
  struct Case {
    int exp;
    int level;
  };
  // A threshold counts as reached when exp equals it: 99 is still level 1, 100 is level 2. Below
  // the first threshold the answer stays 1, and past 300 it stays 3.
  for (Case c : {Case{-5, 1}, Case{0, 1}, Case{99, 1}, Case{100, 2}, Case{101, 2}, Case{299, 2}, Case{300, 3},
                 Case{1000000, 3}}) {
    EXPECT_EQ(levels->expToLevel(c.exp), c.level) << "exp " << c.exp;
  }
  // A first threshold above 0 (against the content rules) still gives a level, not a crash.
  levels->dataList = {{1, 50}, {2, 100}};
  EXPECT_EQ(levels->expToLevel(10), 1);
  levels->dataList.clear();
  // With no rows the level is still 1, whereas getMaxLevel gives 0 for the same empty table.
  EXPECT_EQ(levels->expToLevel(0), 1);
  EXPECT_EQ(levels->expToLevel(500), 1);
}

}  // namespace
