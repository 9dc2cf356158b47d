// The real program between battles, as a player with savings spends them: the store is seeded
// first, then the script (tests/resources/Scripts/progression.txt) goes through the hero tab
// (talent point, skin, weapon, skill), the shop, the achievements and a claim, checking the
// profile after each step, and starts a battle whose hero carries the new health and attack.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/store/KeyValueStore.h"
#include "support/harness.h"
#include "support/program.h"

TEST(ProgressionRun, TheHeroShopAndAchievementTabsSpendSavingsAndTheNextBattleCarriesThem) {
  fh::test::TempDir dir;
  {
    fh::KeyValueStore store(dir.path());
    ASSERT_TRUE(store.isPersistent());
    for (auto [key, value] : {std::pair{"guideStep", 4}, {"material_1", 6000}, {"material_2", 400}, {"material_10", 3},
                              {"userExp", 100}})
      ASSERT_TRUE(store.setInt(key, value)) << key;
  }
  const std::filesystem::path script = std::filesystem::path(FH_TEST_RESOURCES_DIR) / "Scripts/progression.txt";
  std::filesystem::copy_file(script, dir.path() / "run.txt");  // screenshots land beside the script
  auto r = fh::test::runRendered("--fixed-dt 0.016666667 --frames 3000 --data-dir " + dir.path().string() + " --script " +
                                 (dir.path() / "run.txt").string());
  ASSERT_FALSE(r.noGl) << "no OpenGL context can be made here";
  ASSERT_EQ(r.status, 0) << r.output;
  for (const char* shot : {"hero_talent.png", "hero_skin.png", "hero_skin_worn.png", "hero_weapon.png", "hero_skill.png",
                           "hero_skill_2.png", "shop.png", "shop_no_ad.png", "shop_reward.png", "achievements.png",
                           "achievement_reward.png", "achievement_claimed.png", "battle.png"}) {
    fh::test::Picture pic((dir.path() / shot).string());
    ASSERT_TRUE(pic.ok()) << shot;
    EXPECT_EQ(pic.magentaCount(3), 0) << shot << ": a sprite of the screen is missing";
  }
}
