// The archer's first level through the real program, as a player plays it: the buff choice, the
// teleport, the pause list, Escape and the exit and result screens (the script holds the steps).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "support/harness.h"
#include "support/program.h"

TEST(BuffRun, TheArcherPicksTheMiddleBuffTeleportsAndFindsItOnThePauseScreen) {
  fh::test::TempDir dir;
  const std::filesystem::path script = std::filesystem::path(FH_TEST_RESOURCES_DIR) / "Scripts/archer_buff_teleport.txt";
  std::filesystem::copy_file(script, dir.path() / "run.txt");  // screenshots land beside the script
  auto r = fh::test::runRendered("--battle 1 --seed 1 --fixed-dt 0.016666667 --frames 6000 --data-dir " +
                                 dir.path().string() + " --script " + (dir.path() / "run.txt").string());
  ASSERT_FALSE(r.noGl) << "no OpenGL context can be made here";
  ASSERT_EQ(r.status, 0) << r.output;

  // The buff the middle card dealt is the one the pause screen lists, and the only one.
  std::smatch picked, listed;
  ASSERT_TRUE(std::regex_search(r.output, picked, std::regex(R"(GameBuffLayer: slot 1 picked: buff (\d+) )"))) << r.output;
  ASSERT_TRUE(std::regex_search(r.output, listed, std::regex(R"(GamePauseLayer: (\d+) buffs listed: ([\d ]*))")))
      << r.output;
  EXPECT_EQ(listed[1].str(), "1");
  EXPECT_EQ(listed[2].str(), picked[1].str());

  for (const char* shot : {"buff_choice.png", "pause.png", "exit.png", "result.png"}) {
    fh::test::Picture pic((dir.path() / shot).string());
    ASSERT_TRUE(pic.ok()) << shot;
    EXPECT_EQ(pic.magentaCount(3), 0) << shot << ": a sprite of the screen is missing";
  }
}
