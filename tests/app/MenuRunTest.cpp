// The real program started with no options on a fresh data folder, as a new player meets it: the
// splash, the menu's tutorial, the first battle, the result and the way back to the menu, then a
// map change (the steps and their checks are in the script).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/harness.h"
#include "support/program.h"

TEST(MenuRun, AFirstStartLeadsThroughTheTutorialIntoABattleAndBackToTheMenu) {
  fh::test::TempDir dir;
  const std::filesystem::path script = std::filesystem::path(FH_TEST_RESOURCES_DIR) / "Scripts/first_start.txt";
  std::filesystem::copy_file(script, dir.path() / "run.txt");  // screenshots land beside the script
  auto r = fh::test::runRendered("--fixed-dt 0.016666667 --frames 4000 --data-dir " + dir.path().string() +
                                 " --script " + (dir.path() / "run.txt").string());
  ASSERT_FALSE(r.noGl) << "no OpenGL context can be made here";
  ASSERT_EQ(r.status, 0) << r.output;
  for (const char* shot : {"splash.png", "menu_finger.png", "mode_choice.png", "battle_tutorial.png", "result.png",
                           "menu_again.png", "map_choice.png", "map2.png"}) {
    fh::test::Picture pic((dir.path() / shot).string());
    ASSERT_TRUE(pic.ok()) << shot;
    EXPECT_EQ(pic.magentaCount(3), 0) << shot << ": a sprite of the screen is missing";
  }
}

TEST(MenuRun, TheProfileIsReadOnceAtStartUp) {
  for (const char* options : {"", "--battle 1", "--battle 2 --level 3"}) {
    fh::test::TempDir dir;
    auto r = fh::test::runHeadless(std::string(options) + " --fixed-dt 0.016666667 --frames 5 --data-dir " +
                                   dir.path().string());
    ASSERT_EQ(r.status, 0) << options << "\n" << r.output;
    size_t reads = 0;
    for (size_t at = r.output.find("UserData: profile read"); at != std::string::npos;
         at = r.output.find("UserData: profile read", at + 1))
      ++reads;
    EXPECT_EQ(reads, 1u) << options;
  }
}
