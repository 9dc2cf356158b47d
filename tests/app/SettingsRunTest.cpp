// The real program, twice on one data folder: a returning player changes every setting from the
// menu's settings popup and redeems a shipped gift code (Scripts/settings_change.txt), quits, and
// the next start finds every choice (Scripts/settings_kept.txt). Then a code's reward popup
// (Scripts/settings_reward.txt).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/store/KeyValueStore.h"
#include "support/harness.h"
#include "support/program.h"

namespace {

namespace fs = std::filesystem;

// Mean brightness (sum of the channels) of a box given in fractions of the picture.
int brightness(const fh::test::Picture& pic, float x0, float y0, float x1, float y1) {
  fh::test::Rgb c = pic.mean(x0, y0, x1, y1);
  return c.r + c.g + c.b;
}

TEST(SettingsRun, EveryChoiceMadeInTheSettingsIsThereAtTheNextStart) {
  fh::test::TempDir dir;
  {
    // A returning player: the tutorial is behind them.
    fh::KeyValueStore store(dir.path());
    ASSERT_TRUE(store.setInt("guideStep", 4));
  }
  for (const char* script : {"settings_change.txt", "settings_kept.txt"})
    fs::copy_file(fs::path(FH_TEST_RESOURCES_DIR) / "Scripts" / script, dir.path() / script);

  const std::string common = "--fixed-dt 0.016666667 --frames 3000 --data-dir " + dir.path().string() + " --script ";
  auto first = fh::test::runRendered(common + (dir.path() / "settings_change.txt").string());
  ASSERT_FALSE(first.noGl) << "no OpenGL context can be made here";
  ASSERT_EQ(first.status, 0) << first.output;
  auto second = fh::test::runRendered(common + (dir.path() / "settings_kept.txt").string());
  ASSERT_EQ(second.status, 0) << second.output;

  for (const char* shot : {"set_open.png", "graphics_low.png", "graphics_high.png", "set_english.png", "menu_english.png",
                           "menu_again.png", "set_again.png"}) {
    fh::test::Picture pic((dir.path() / shot).string());
    ASSERT_TRUE(pic.ok()) << shot;
    EXPECT_EQ(pic.magentaCount(3), 0) << shot << ": a sprite of the screen is missing";
  }

  // What the graphics level changes is seen: at the high level the hero casts its shadow on the
  // stage beside its feet, at the low one the stage there is bare.
  fh::test::Picture low((dir.path() / "graphics_low.png").string());
  fh::test::Picture high((dir.path() / "graphics_high.png").string());
  EXPECT_GT(brightness(low, 0.34f, 0.58f, 0.38f, 0.595f), brightness(high, 0.34f, 0.58f, 0.38f, 0.595f) + 60);
}

TEST(SettingsRun, ARedeemedGiftCodeShowsItsRewardInThePopup) {
  fh::test::TempDir dir;
  {
    fh::KeyValueStore store(dir.path());
    ASSERT_TRUE(store.setInt("guideStep", 4));
  }
  fs::copy_file(fs::path(FH_TEST_RESOURCES_DIR) / "Scripts/settings_reward.txt", dir.path() / "run.txt");
  auto r = fh::test::runRendered("--fixed-dt 0.016666667 --frames 1000 --data-dir " + dir.path().string() + " --script " +
                                 (dir.path() / "run.txt").string());
  ASSERT_FALSE(r.noGl) << "no OpenGL context can be made here";
  ASSERT_EQ(r.status, 0) << r.output;
  fh::test::Picture pic((dir.path() / "reward.png").string());
  ASSERT_TRUE(pic.ok());
  EXPECT_EQ(pic.magentaCount(3), 0);
}

}  // namespace
