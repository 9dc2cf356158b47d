// Runs the real program on the showcase with SDL's offscreen video driver (Mesa's software GL) and
// checks the PNG it writes. Falls back to Xvfb when the offscreen driver has no GL; skips only
// when no GL context can be made at all.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <cstdio>
#include <set>
#include <string>
#include <sys/wait.h>

#include "support/harness.h"

namespace {

struct RunResult {
  int status = -1;
  std::string output;  // stdout and stderr
};

RunResult run(const std::string& command) {
  RunResult r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

bool noContext(const RunResult& r) {
  return r.status == 1 && (r.output.find("cannot open a window") != std::string::npos ||
                           r.output.find("cannot create an OpenGL") != std::string::npos ||
                           r.output.find("cannot start the video system") != std::string::npos ||
                           r.output.find("OpenGL 3.3 is needed") != std::string::npos);
}

struct Rgb {
  int r, g, b;
};

class Image {
public:
  explicit Image(const std::string& file) {
    SDL_Surface* s = IMG_Load(file.c_str());
    if (!s) return;
    surface_ = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(s);
  }
  ~Image() {
    if (surface_) SDL_FreeSurface(surface_);
  }
  bool ok() const { return surface_ != nullptr; }
  int width() const { return surface_->w; }
  int height() const { return surface_->h; }
  Rgb at(int x, int y) const {
    auto* p = static_cast<const unsigned char*>(surface_->pixels) + y * surface_->pitch + x * 3;
    return {p[0], p[1], p[2]};
  }
  // Mean colour of a rectangle given in fractions of the image.
  Rgb mean(float x0, float y0, float x1, float y1) const {
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = static_cast<int>(y0 * height()); y < static_cast<int>(y1 * height()); ++y)
      for (int x = static_cast<int>(x0 * width()); x < static_cast<int>(x1 * width()); ++x) {
        Rgb c = at(x, y);
        r += c.r, g += c.g, b += c.b, ++n;
      }
    return n ? Rgb{static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)} : Rgb{0, 0, 0};
  }

private:
  SDL_Surface* surface_ = nullptr;
};

}  // namespace

TEST(ScreenshotShowcase, ThePictureShowsSkyFloorAndTheModel) {
  fh::test::TempDir dir;
  std::string png = (dir.path() / "showcase.png").string();
  std::string args = std::string(FH_BINARY_DIR) + "/fourheroes --showcase --frames 120 --screenshot 100:" + png +
                     " --data-dir " + dir.path().string();
  RunResult r = run("SDL_VIDEODRIVER=offscreen " + args);
  if (noContext(r)) {
    // No GL through the offscreen driver: try a virtual X server.
    RunResult x = run("xvfb-run -a " + args);
    if (noContext(x) || x.status == 127) GTEST_SKIP() << "no OpenGL context can be made here:\n" << r.output << x.output;
    r = x;
  }
  ASSERT_EQ(r.status, 0) << r.output;
  Image img(png);
  ASSERT_TRUE(img.ok()) << "no PNG at " << png << "\n" << r.output;
  EXPECT_EQ(img.width(), 540);
  EXPECT_EQ(img.height(), 1170);

  // Not blank: a real picture has many colours.
  std::set<int> colours;
  int magenta = 0;
  for (int y = 0; y < img.height(); y += 3)
    for (int x = 0; x < img.width(); x += 3) {
      Rgb c = img.at(x, y);
      colours.insert((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
      if (c.r > 200 && c.g < 70 && c.b > 200) ++magenta;
    }
  EXPECT_GT(colours.size(), 200u);
  EXPECT_EQ(magenta, 0) << "a placeholder is showing: some showcase resource is broken";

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
  RunResult r = run(std::string(FH_BINARY_DIR) + "/fourheroes --headless --showcase --frames 5 --screenshot 3:" + png +
                    " --data-dir " + dir.path().string());
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("no window to read"), std::string::npos) << r.output;
  EXPECT_FALSE(std::filesystem::exists(png));
}
