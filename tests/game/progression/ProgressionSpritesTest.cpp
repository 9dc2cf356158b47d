// Every sprite the shipped tables name for the progression pages is in its atlas, so no card,
// slot or icon is ever shown empty.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Atlas.h"
#include "engine/ui/Font.h"
#include "game/common/AtlasUtil.h"
#include "game/data/Tables.h"
#include "support/harness.h"

namespace {

// Loads the three atlases the progression pages draw from and looks up the sprite of each table
// row. Hero buttons and material icons build the sprite name from the row's id, such as icon_2 for
// material 2; the other tables name it in their icon column. The checks in the loops do not end
// the test, so one run reports each missing sprite with its row.
TEST(ProgressionSprites, EveryRowOfTheShippedTablesHasItsSprite) {
  ASSERT_TRUE(fh::FontLibrary::instance().available()) << "no CJK font installed (fonts-wqy-microhei)";
  fh::test::TestWorld world;
  resetAllTables();
  auto hero = AtlasUtil::getAtlas_hero();
  auto icon = AtlasUtil::getAtlas_icon();
  auto shop = AtlasUtil::getAtlas_shop();
  ASSERT_TRUE(hero && icon && shop);
  for (const HeroConfigData& h : HeroConfigEntity::getInstance()->dataList)
    EXPECT_TRUE(hero->has("btn_choice" + std::to_string(h.id))) << "hero " << h.id;
  for (const SkinData& s : SkinEntity::getInstance()->dataList) EXPECT_TRUE(hero->has(s.icon)) << "skin " << s.id;
  for (const WeaponData& w : WeaponEntity::getInstance()->dataList) EXPECT_TRUE(hero->has(w.icon)) << "weapon " << w.id;
  for (const SkillData& s : SkillEntity::getInstance()->dataList)
    EXPECT_TRUE(icon->has(s.icon)) << "skill of hero " << s.hero << " at level " << s.skillLevel;
  for (const ShopData& s : ShopEntity::getInstance()->dataList) EXPECT_TRUE(shop->has(s.icon)) << "shop " << s.id;
  for (const MaterialData& m : MaterialEntity::getInstance()->dataList)
    EXPECT_TRUE(icon->has("icon_" + std::to_string(m.id))) << "material " << m.id;
  // The message is built only on failure, when the log has at least one line for front() to
  // return.
  EXPECT_FALSE(world.log().contains("error")) << world.log().lines().front();
  resetAllTables();
}

}  // namespace
