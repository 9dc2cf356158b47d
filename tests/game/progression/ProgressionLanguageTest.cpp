// A language switch redraws the texts the progression pages set in code, while they are open.
#include <gtest/gtest.h>

#include "tests/game/progression/ProgressionTestSupport.h"

namespace {

using progression_test::ProgressionTest;

// One test visits the hero, shop and achievement pages in turn, switches the language while each
// is open, and reads the texts again after one world step. The language carries over from page to
// page, so the switches alternate: to English on the hero page, back to Chinese in the shop, to
// English again on the achievements.
class ProgressionLanguageTest : public ProgressionTest {};

TEST_F(ProgressionLanguageTest, SwitchingToEnglishRedrawsTheOpenPagesCodeSetTexts) {
  startMenu({{"material_10", 3}, {"userExp", 100}});
  HeroLayer* hero = openHero();
  ASSERT_NE(hero, nullptr);
  ASSERT_EQ(hero->text_restPoint->getText(), "天赋点:3");
  ASSERT_TRUE(LanguageManager::switchLanguage(2));
  world->step();
  EXPECT_EQ(hero->text_restPoint->getText(), "Talent points:3");
  EXPECT_EQ(textOf(hero->panel_data.get(), "dataTypes/DataItem0/Text"), "HP(0/10)");
  EXPECT_EQ(hero->text_name->getText(), "Ranger");
  EXPECT_EQ(textOf(&hero->gameObject(), "btn_right/Text"), "Berserker");
  EXPECT_EQ(textOf(hero->content.get(), "btn_skin/Text"), "Skins") << "fixed labels follow by themselves";

  closePages();
  ShopLayer* shop = openShop();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(textOf(shop->freeSlot(1), "btn_get/Text"), "Claim");
  // The shop was opened under English, so this switch checks the redraw in the other direction.
  ASSERT_TRUE(LanguageManager::switchLanguage(1));
  world->step();
  EXPECT_EQ(textOf(shop->freeSlot(1), "btn_get/Text"), "领取");

  closePages();
  AchievementLayer* achievements = openAchievements();
  ASSERT_NE(achievements, nullptr);
  // The row is looked up once and read again after the switch, so the redraw has to keep this
  // object.
  fh::GameObject* first = achievements->listContent->findChild("1");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(textOf(first, "btn_get/Text"), "领取") << "copied rows keep their keyed labels";
  ASSERT_TRUE(LanguageManager::switchLanguage(2));
  world->step();
  EXPECT_EQ(textOf(first, "desc"), "Reach player level <color=#D22B2B> 2 </color>");
  EXPECT_EQ(textOf(first, "btn_get/Text"), "Claim");
}

}  // namespace
