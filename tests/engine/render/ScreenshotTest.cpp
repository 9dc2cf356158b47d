// Runs the real program on the showcase with SDL's offscreen video driver (Mesa's software GL) and
// checks the PNG it writes. Falls back to Xvfb when the offscreen driver has no GL; skips only
// when no GL context can be made at all.
#include <gtest/gtest.h>


#include <set>
#include <string>

#include "support/harness.h"
#include "support/program.h"

using fh::test::Picture;
using fh::test::ProgramRun;
using fh::test::Rgb;

TEST(ScreenshotShowcase, ThePictureShowsSkyFloorAndTheModel) {
  fh::test::TempDir dir;
  std::string png = (dir.path() / "showcase.png").string();
  ProgramRun r = fh::test::runRendered("--showcase --frames 120 --screenshot 100:" + png + " --data-dir " +
                                       dir.path().string());
  ASSERT_FALSE(r.noGl) << "no OpenGL context can be made here:\n" << r.output;
  ASSERT_EQ(r.status, 0) << r.output;
  Picture img(png);
  ASSERT_TRUE(img.ok()) << "no PNG at " << png << "\n" << r.output;
  EXPECT_EQ(img.width(), 540);
  EXPECT_EQ(img.height(), 1170);

  // Not blank: a real picture has many colours.
  std::set<int> colours;
  for (int y = 0; y < img.height(); y += 3)
    for (int x = 0; x < img.width(); x += 3) {
      Rgb c = img.at(x, y);
      colours.insert((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
    }
  EXPECT_GT(colours.size(), 200u);
  EXPECT_EQ(img.magentaCount(3), 0) << "a placeholder is showing: some showcase resource is broken";

  // The sky (the camera's clear colour, equal to the fog) at the top centre.
  Rgb sky = img.mean(0.38f, 0.005f, 0.62f, 0.06f);
  EXPECT_NEAR(sky.r, 0xA9, 10);
  EXPECT_NEAR(sky.g, 0xD8, 10);
  EXPECT_NEAR(sky.b, 0xF2, 10);
  // The lit grass floor along the bottom.
  Rgb floor = img.mean(0.05f, 0.93f, 0.95f, 0.99f);
  EXPECT_GT(floor.g, floor.r + 40);
  EXPECT_GT(floor.g, floor.b + 40);
  EXPECT_GT(floor.g, 140);
  // The knight's steel armour in the middle: neither grass nor sky.
  Rgb knight = img.mean(0.44f, 0.52f, 0.56f, 0.57f);
  EXPECT_LT(std::abs(knight.g - knight.r), 40) << "grey-blue steel, not green";
  EXPECT_LT(knight.b, sky.b - 30);
}

TEST(ScreenshotShowcase, HeadlessRunsHaveNoScreenToCapture) {
  fh::test::TempDir dir;
  std::string png = (dir.path() / "none.png").string();
  ProgramRun r = fh::test::runHeadless("--showcase --frames 5 --screenshot 3:" + png + " --data-dir " + dir.path().string());
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("no window to read"), std::string::npos) << r.output;
  EXPECT_FALSE(std::filesystem::exists(png));
}
