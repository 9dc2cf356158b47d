// tools/balance: the profiles it prepares and the table it makes of the bot's lines.
#include <gtest/gtest.h>

#include "engine/store/KeyValueStore.h"
#include "game/data/UserLevelEntity.h"
#include "support/harness.h"
#include "tools/balance/Profile.h"
#include "tools/balance/Report.h"

using namespace fh::balance;

TEST(BalanceReport, ReadsTheBotsLinesAndIgnoresTheRest) {
  const RunResult r = parseRun(
      "[info] something else\n"
      "autoplay: level 1 cleared t=9.93 hp=522/650\n"
      "autoplay: level 2 cleared t=13.62 hp=637/747\n"
      "autoplay: result level=2 died=1 stuck=0 t=80.00 gold=+110 exp=+70\n",
      0);
  // Only the two "cleared" lines make records, not the info or result line. The assertion stops
  // the test on a wrong count, since clears[1] is read next.
  ASSERT_EQ(r.clears.size(), 2u);
  EXPECT_EQ(r.clears[1].level, 2);
  // The time comes from the level's own line, not from the 80.00 of the result line.
  EXPECT_DOUBLE_EQ(r.clears[1].seconds, 13.62);
  EXPECT_EQ(r.clears[1].hp, 637);
  EXPECT_EQ(r.clears[1].maxHp, 747);
  EXPECT_EQ(r.resultLevel, 2);
  EXPECT_TRUE(r.died);
  EXPECT_FALSE(r.stuck);
}

TEST(BalanceReport, SharesMeansAndFailuresPerLevel) {
  std::vector<RunResult> runs(4);
  // Each clear is level, seconds, hp left and full hp, so run 0 ends level 1 after 10 s with half
  // its health.
  runs[0].clears = {{1, 10, 50, 100}, {2, 20, 25, 100}};
  runs[0].resultLevel = 2;
  runs[1].clears = {{1, 20, 100, 100}};
  runs[1].resultLevel = 1;
  runs[1].died = true;
  runs[2].resultLevel = 0;
  runs[2].stuck = true;
  runs[2].exitCode = 4;
  runs[3].exitCode = 139;  // crashed: no result line
  const Summary s = summarize(runs, 3);
  EXPECT_EQ(s.runs, 4);
  EXPECT_EQ(s.died, 1);
  EXPECT_EQ(s.stuck, 1);
  // Runs 2 and 3 both have a nonzero exit code, but only run 3 counts as failed.
  EXPECT_EQ(s.failed, 1) << "a stuck run is reported as stuck, not as failed";
  ASSERT_EQ(s.levels.size(), 3u);
  // Every run reaches level 1, even the crashed one that cleared nothing.
  EXPECT_EQ(s.levels[0].reached, 4);
  EXPECT_EQ(s.levels[0].cleared, 2);
  // Means cover only the runs that cleared the level: (10 + 20) / 2 = 15 s, and (0.5 + 1.0) / 2 =
  // 0.75 of full health.
  EXPECT_DOUBLE_EQ(s.levels[0].meanSeconds, 15);
  EXPECT_DOUBLE_EQ(s.levels[0].meanHpShare, 0.75);
  EXPECT_EQ(s.levels[1].reached, 2);
  EXPECT_EQ(s.levels[1].cleared, 1);
  // Clearing a level counts as reaching the next: run 0 cleared level 2, so it alone reached level
  // 3.
  EXPECT_EQ(s.levels[2].reached, 1);
  EXPECT_EQ(s.levels[2].cleared, 0);
  const std::string table = formatSummary("hero 2", s);
  EXPECT_NE(table.find("hero 2: 4 runs, died 1, stuck 1, failed 1"), std::string::npos) << table;
}

TEST(BalanceProfile, AVeteranIsLevel20WithTheBestGearAndSkill) {
  fh::test::TestWorld world;
  fh::test::TempDir dir;
  std::string error;
  ASSERT_TRUE(prepareProfile(dir.path(), 2, ProfileKind::Veteran, error)) << error;
  int exp20 = -1;
  // The expected experience is read from the level table, so the test follows changes to the
  // table.
  for (const auto& row : UserLevelEntity::getInstance()->dataList)
    if (row.level == 20) exp20 = row.exp;
  // Opened on the same directory after the profile was prepared, so the checks read what was
  // really stored.
  fh::KeyValueStore store(dir.path());
  EXPECT_EQ(store.getInt("userExp"), exp20);
  EXPECT_EQ(store.getInt("heroCurSkillLevel2"), 3);
  EXPECT_EQ(store.getInt("guideStep"), 4) << "past the tutorial";
  const int weapon = store.getInt("heroCurUseWeapon2");
  const int skin = store.getInt("heroCurUseSkin2");
  // With weapon 7 worn, the key "weapon7" must hold 1.
  EXPECT_EQ(store.getInt("weapon" + std::to_string(weapon)), 1) << "the weapon worn was bought";
  EXPECT_EQ(store.getInt("skin" + std::to_string(skin)), 1) << "the skin worn was bought";
  EXPECT_EQ(weapon, 7) << "the best weapon on sale";

  // A separate directory keeps the veteran's values out of the fresh profile.
  fh::test::TempDir fresh;
  ASSERT_TRUE(prepareProfile(fresh.path(), 2, ProfileKind::Fresh, error)) << error;
  fh::KeyValueStore first(fresh.path());
  EXPECT_EQ(first.getInt("userExp"), 0);
  // Asks for the key itself, which tells an absent choice from a stored number.
  EXPECT_FALSE(first.hasKey("heroCurUseWeapon2")) << "default gear";
  EXPECT_TRUE(first.hasKey("name"));
}
