// Table rows that name what is not there, or hold prices and rewards that do not parse
// (tests/resources/Progression/BadRows): one log error names the row and what is wrong, the item is
// shown without it, and no currency changes for it.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/progression/ProgressionTestSupport.h"

namespace {

using progression_test::ProgressionTest;

class ProgressionBadRowsTest : public ProgressionTest {
protected:
  MainLayer* start() {
    useTables("BadRows");
    return startMenu({{"material_1", 5000}, {"material_2", 500}, {"userExp", 100}});
  }
  // Log lines that mention text (the rows' errors are the only lines naming them).
  size_t errorsAbout(const std::string& text) { return world->log().count(text); }
};

TEST_F(ProgressionBadRowsTest, SkinCardsWithoutTheirSpriteOrPriceAreListedWithoutIt) {
  start();
  HeroLayer* page = openHero();
  ASSERT_NE(page, nullptr);
  page->onClickDataTab(2);
  world->step();
  // skin 2 names the sprite skin_missing; skin 3's price is in material 7, which the table lacks.
  fh::GameObject* noIcon = page->skinListContent->findChild("2");
  ASSERT_NE(noIcon, nullptr);
  EXPECT_EQ(errorsAbout("skin row 2: no sprite \"skin_missing\""), 1u);
  EXPECT_FLOAT_EQ(noIcon->findChild("skinicon")->getComponent<fh::Image>()->color.a, 0.0f) << "no placeholder drawn";
  EXPECT_TRUE(shown(noIcon, "btn_buy")) << "the rest of the card is there";

  fh::GameObject* unknownMaterial = page->skinListContent->findChild("3");
  ASSERT_NE(unknownMaterial, nullptr);
  EXPECT_EQ(errorsAbout("skin row 3: material 7 has no row"), 1u);
  for (const char* control : {"payIcon", "payNum", "btn_buy"}) EXPECT_FALSE(shown(unknownMaterial, control)) << control;
  EXPECT_EQ(textOf(unknownMaterial, "desc"), "【鹰眼】生命值+15%");

  // Hero 2's skin 6 costs "1:lots".
  page->onClickChangeHero(false);
  page->loadSkin(2);
  world->step();
  EXPECT_GE(errorsAbout("skin row 6: pay \"1:lots\" is not a material amount"), 1u);
  fh::GameObject* badPrice = page->skinListContent->findChild("6");
  ASSERT_NE(badPrice, nullptr);
  EXPECT_FALSE(shown(badPrice, "btn_buy"));
  EXPECT_EQ(material(MaterialType::Gold), 5000);
  EXPECT_EQ(material(MaterialType::Diamond), 500);
}

TEST_F(ProgressionBadRowsTest, ASkillLevelWithABrokenPriceOffersNoUpgrade) {
  start();
  HeroLayer* page = openHero();
  ASSERT_NE(page, nullptr);
  page->onClickDataTab(3);
  world->step();
  EXPECT_EQ(errorsAbout("pay \"1-2400\" is not a material amount"), 1u);
  EXPECT_FALSE(shown(page->panel_skill.get(), "btn_upgrade"));
  EXPECT_EQ(textOf(page->panel_skill.get(), "curLevel"), "等级：1");
  EXPECT_EQ(material(MaterialType::Gold), 5000);
}

TEST_F(ProgressionBadRowsTest, ShopItemsThatCannotBeTimedPricedOrPaidOutAreNotOffered) {
  start();
  ShopLayer* shop = openShop();
  ASSERT_NE(shop, nullptr);
  // Item 1 rests "ten minutes"; item 3 costs "2;50"; item 4 pays "gold".
  EXPECT_EQ(errorsAbout("shop row 1: pay \"ten minutes\""), 1u);
  EXPECT_EQ(errorsAbout("shop row 3: pay \"2;50\""), 1u);
  EXPECT_EQ(errorsAbout("shop row 4: reward \"gold\""), 1u);
  for (fh::GameObject* slot : {shop->freeSlot(1), shop->buySlot(3), shop->buySlot(4)}) {
    auto* button = slot->findChild("btn_get")->getComponent<fh::Button>();
    EXPECT_FALSE(button->interactable) << slot->name();
    button->interactable = true;  // even forced, a press changes nothing
    button->click();
  }
  EXPECT_EQ(textOf(shop->buySlot(3), "btn_get/Text"), "") << "shown without the price";
  EXPECT_EQ(textOf(shop->buySlot(4), "icon/Text"), "") << "shown without the reward";
  EXPECT_EQ(textOf(shop->buySlot(4), "btn_get/Text"), "250");
  world->runFor(1.5f);  // several refreshes of the clock: no further errors
  EXPECT_EQ(errorsAbout("shop row 1"), 1u);
  EXPECT_EQ(material(MaterialType::Gold), 5000);
  EXPECT_EQ(material(MaterialType::Diamond), 500);
  EXPECT_TRUE(shop->freeSlot(2)->findChild("btn_get")->getComponent<fh::Button>()->interactable) << "the good rows work";
}

TEST_F(ProgressionBadRowsTest, AnAchievementWhoseRewardDoesNotParseIsNeitherPaidNorRecorded) {
  start();
  AchievementLayer* page = openAchievements();
  ASSERT_NE(page, nullptr);
  fh::GameObject* item = page->listContent->findChild("1");  // "2:30;10:x", reached at level 2
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(shown(item, "reward_icon1")) << "the entry that parses is shown";
  EXPECT_FALSE(shown(item, "reward_icon2")) << "the one that does not is left out";
  EXPECT_GE(errorsAbout("achievement row 1: reward \"10:x\""), 1u);

  press(item, "btn_get");
  world->step();
  EXPECT_FALSE(user().checkAchievementIsGet(1));
  EXPECT_FALSE(fh::KeyValueStore::shared().hasKey("achievement1"));
  EXPECT_EQ(material(MaterialType::Diamond), 500);
  EXPECT_EQ(material(MaterialType::Talent), 0);
  EXPECT_EQ(world->find("Canvas_High/RewardLayer"), nullptr);
  EXPECT_TRUE(shown(item, "btn_get")) << "still claimable once the table is mended";
}

}  // namespace
