// Runs the program on the UI showcase under SDL's offscreen video driver and checks that the
// Chinese texts render as glyphs: the text regions hold ink that the bare panel does not, in the
// text's colour, and two different texts do not look alike (a missing glyph draws the same box).
#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "engine/render/Screen.h"
#include "engine/ui/UiSpace.h"
#include "support/harness.h"

namespace {

struct RunResult {
  int status = -1;
  std::string output;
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

class Picture {
public:
  explicit Picture(const std::string& file) {
    if (SDL_Surface* s = IMG_Load(file.c_str())) {
      rgb_ = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
      SDL_FreeSurface(s);
    }
  }
  ~Picture() {
    if (rgb_) SDL_FreeSurface(rgb_);
  }
  bool ok() const { return rgb_; }
  int width() const { return rgb_->w; }
  int height() const { return rgb_->h; }
  std::array<int, 3> at(int x, int y) const {
    auto* p = static_cast<const unsigned char*>(rgb_->pixels) + y * rgb_->pitch + x * 3;
    return {p[0], p[1], p[2]};
  }
  // Share of pixels in a window-pixel box darker than the threshold (sum of channels).
  float inkShare(int x0, int y0, int x1, int y1, int threshold) const {
    int ink = 0, n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++n) {
        auto c = at(x, y);
        if (c[0] + c[1] + c[2] < threshold) ++ink;
      }
    return n ? static_cast<float>(ink) / static_cast<float>(n) : 0;
  }

private:
  SDL_Surface* rgb_ = nullptr;
};

// A canvas box (centre and size in units) in the 540 x 1170 window's pixels.
struct Box {
  int x0, y0, x1, y1;
};
Box box(float cx, float cy, float w, float h) {
  const float s = 1170.0f / 1560.0f;
  return {static_cast<int>(270 + (cx - w / 2) * s), static_cast<int>(585 - (cy + h / 2) * s),
          static_cast<int>(270 + (cx + w / 2) * s), static_cast<int>(585 - (cy - h / 2) * s)};
}

}  // namespace

TEST(UiScreenshot, ChineseTextsOfTheShowcaseRenderAsGlyphs) {
  fh::test::TempDir dir;
  std::string png = (dir.path() / "ui.png").string();
  std::string args = std::string(FH_BINARY_DIR) + "/fourheroes --showcase ui --frames 12 --screenshot 10:" + png +
                     " --data-dir " + dir.path().string();
  RunResult r = run("SDL_VIDEODRIVER=offscreen " + args);
  if (noContext(r)) {
    RunResult x = run("xvfb-run -a " + args);
    if (noContext(x) || x.status == 127) GTEST_SKIP() << "no OpenGL context can be made here:\n" << r.output << x.output;
    r = x;
  }
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
  Picture pic(png);
  ASSERT_TRUE(pic.ok()) << r.output;
  ASSERT_EQ(pic.width(), 540);
  ASSERT_EQ(pic.height(), 1170);

  // "点击次数: 0" in brown on the cream panel, right of the button (panel at y 240, text at +10).
  Box count = box(150, 250, 240, 50);
  // The panel's empty band between the rich text and the buttons.
  Box bare = box(0, 320, 560, 30);
  float ink = pic.inkShare(count.x0, count.y0, count.x1, count.y1, 400);
  EXPECT_GT(ink, 0.06f) << "no glyphs where the count text is";
  EXPECT_LT(ink, 0.6f) << "a solid block, not glyphs";
  EXPECT_LT(pic.inkShare(bare.x0, bare.y0, bare.x1, bare.y1, 400), 0.01f) << "the bare panel has no ink";

  // Two different Chinese strings do not draw the same picture: compare "点击" of the count with
  // the first two characters of the rich text ("中文"), pixel by pixel at the same size.
  Box a = box(96, 250, 64, 40);
  Box b = box(-262, 462, 64, 40);
  int differ = 0, n = 0;
  for (int y = 0; y < a.y1 - a.y0 && y < b.y1 - b.y0; ++y)
    for (int x = 0; x < a.x1 - a.x0 && x < b.x1 - b.x0; ++x, ++n) {
      auto p = pic.at(a.x0 + x, a.y0 + y), q = pic.at(b.x0 + x, b.y0 + y);
      if (std::abs((p[0] + p[1] + p[2]) - (q[0] + q[1] + q[2])) > 150) ++differ;
    }
  EXPECT_GT(differ, n / 20) << "two different texts look alike: boxes instead of glyphs?";

  // The magenta placeholder shows nowhere: every sprite of the showcase exists.
  int magenta = 0;
  for (int y = 0; y < pic.height(); y += 2)
    for (int x = 0; x < pic.width(); x += 2) {
      auto c = pic.at(x, y);
      if (c[0] > 200 && c[1] < 70 && c[2] > 200) ++magenta;
    }
  EXPECT_EQ(magenta, 0);
}
