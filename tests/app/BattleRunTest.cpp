// A battle played through the real program as a player would: joystick drags, a buff pick.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/harness.h"
#include "support/program.h"

TEST(BattleRun, TheWarriorClearsTheFirstLevelAndPicksABuff) {
  fh::test::TempDir dir;
  const std::filesystem::path script = std::filesystem::path(FH_TEST_RESOURCES_DIR) / "Scripts/warrior_clears_level1.txt";
  std::filesystem::copy_file(script, dir.path() / "run.txt");  // screenshots land beside the script
  // The frame limit caps the script at about 67 seconds of game time (4000 / 60).
  auto r = fh::test::runRendered("--battle 2 --fixed-dt 0.016666667 --frames 4000 --data-dir " + dir.path().string() +
                                 " --script " + (dir.path() / "run.txt").string());
  // Checked before the status, so that a machine without OpenGL is reported as such and not as a
  // failed battle.
  ASSERT_FALSE(r.noGl) << "no OpenGL context can be made here";
  ASSERT_EQ(r.status, 0) << r.output;
  // The folder is new for this test, so a picture found here was taken by this run.
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "buff_choice.png"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "door_open.png"));
}

TEST(BattleRun, AnUnknownHeroIdIsAClearErrorAndStatus1) {
  fh::test::TempDir dir;
  auto r = fh::test::runHeadless("--battle 9 --frames 10 --data-dir " + dir.path().string());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("unknown hero id 9"), std::string::npos) << r.output;
}
