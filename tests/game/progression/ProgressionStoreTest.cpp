// Every change the pages make is in the store at once: after a buy, an equip, a talent point, a
// skill level, a shop purchase and a claim, a new profile read from the file finds each value.
#include <gtest/gtest.h>

#include "tests/game/progression/ProgressionTestSupport.h"

namespace {

using progression_test::ProgressionTest;

class ProgressionStoreTest : public ProgressionTest {};

TEST_F(ProgressionStoreTest, ANewProfileReadFromTheFileFindsEveryChange) {
  // Level 2 (100 experience) reaches achievement 1 ("10:2").
  startMenu({{"material_1", 4000}, {"material_2", 50}, {"material_10", 1}, {"userExp", 100}, {"curUseHeroId", 2}});
  HeroLayer* hero = openHero();
  ASSERT_NE(hero, nullptr);
  ASSERT_EQ(hero->curShowHeroId, 2);

  hero->onClickDataTab(2);  // skins of hero 2: 5 free, 6 for 1500 gold
  world->step();
  press(hero->skinListContent->findChild("6"), "btn_buy");
  press(hero->skinListContent->findChild("6"), "btn_equip");
  hero->onClickDataTab(1);
  world->step();
  press(hero->panel_data->findChild("dataTypes/DataItem1"), "btn_addPoint");  // one Atk point
  hero->onClickDataTab(3);
  world->step();
  press(hero->panel_skill.get(), "btn_upgrade");  // 2400 gold
  closePages();

  ShopLayer* shop = openShop();
  ASSERT_NE(shop, nullptr);
  press(shop->buySlot(3), "btn_get");  // 1000 gold for 50 diamonds
  closePages();

  AchievementLayer* achievements = openAchievements();
  ASSERT_NE(achievements, nullptr);
  press(achievements->listContent->findChild("1"), "btn_get");
  world->step();

  const int gold = 4000 - 1500 - 2400 + 1000;
  ASSERT_EQ(material(MaterialType::Gold), gold);

  // A new process: every store and singleton closed, the profile read again from prefs.sqlite.
  world->runFor(1.2f);  // toasts and popups have gone
  const std::filesystem::path data = world->dataDir();
  progression_test::resetState();
  ASSERT_TRUE(std::filesystem::exists(data / fh::KeyValueStore::kFileName));
  fh::KeyValueStore::resetShared();
  UserData& fresh = *UserData::getInstance();
  fresh.init();

  EXPECT_EQ(fresh.getMaterial(MaterialType::Gold), gold);
  EXPECT_EQ(fresh.getMaterial(MaterialType::Diamond), 0);
  EXPECT_EQ(fresh.getMaterial(MaterialType::Talent), 2) << "1 - 1 + the achievement's 2";
  EXPECT_TRUE(fresh.isUnlockSkin(6));
  EXPECT_EQ(fresh.getHeroCurUseSkin(2), 6);
  EXPECT_EQ(fresh.getHeroAddPoint(2, HeroBaseDataType::Atk), 1);
  EXPECT_EQ(fresh.allHeroAddPoint[2], "0:1:0:0:0:");
  EXPECT_EQ(fresh.getHeroCurSkillLevel(2), 2);
  EXPECT_TRUE(fresh.checkAchievementIsGet(1));
  EXPECT_EQ(fresh.getCurUseHeroId(), 2);
  EXPECT_EQ(fresh.getHeroCurUseSkin(1), 1) << "the other heroes untouched";
}

}  // namespace
