// Each quality level reaches the window in its own way: medium draws straight into it, low into a
// smaller target scaled up onto it, high into a multisampled one resolved first. All three must
// end as the same full-size picture (on OpenGL and on OpenGL ES), apart from softer or smoother
// edges. Skipped where no GL window can be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "render_fixture.h"
#include "support/gl_window.h"
#include "support/harness.h"
#include "support/program.h"

using namespace fh;

namespace {

void box(const std::string& name, Vec3 size, Vec3 pos, Color color) {
  auto o = GameObject::create(name);
  o->transform().setLocalPosition(pos);
  auto* r = o->addComponent<MeshRenderer>();
  char mesh[96];
  std::snprintf(mesh, sizeof mesh, R"({"primitive": "box", "size": [%g, %g, %g]})", size.x, size.y, size.z);
  r->mesh = test::primitive(mesh);
  r->color = ColorOverride{true, color};
}

}  // namespace

TEST(RenderedQuality, EveryLevelEndsAsTheSameFullSizePicture) {
  test::TestWorld world;
  test::TempDir dir;
  std::string why;
  ASSERT_TRUE(test::openGlWindow(world.engine(), 320, 480, why)) << "no OpenGL context can be made here: " << why;
  auto cam = GameObject::create("Main Camera");
  cam->transform().setLocalPosition({0, 12, -12});
  cam->transform().setLocalEulerAngles({45, 0, 0});
  cam->addComponent<Camera>()->backgroundColor = {0.2f, 0.25f, 0.3f, 1};
  box("ground", {12, 0.2f, 12}, {0, -0.1f, 2}, {0.85f, 0.85f, 0.8f, 1});
  box("red", {2, 1, 2}, {-3, 0.5f, 0}, {0.9f, 0.1f, 0.1f, 1});
  box("green", {2, 1, 2}, {0, 0.5f, 4}, {0.1f, 0.8f, 0.1f, 1});
  box("blue", {2, 1, 2}, {3, 0.5f, 0}, {0.1f, 0.1f, 0.9f, 1});

  std::unique_ptr<test::Picture> pictures[RenderSettings::kQualityLevels];
  for (int level = 0; level < RenderSettings::kQualityLevels; ++level) {
    RenderSettings::current().setQualityLevel(level);
    std::string file = (dir.path() / ("level" + std::to_string(level) + ".png")).string();
    world.step();
    ASSERT_TRUE(Renderer::current().requestScreenshot(file));
    pictures[level] = std::make_unique<test::Picture>(file);
    ASSERT_TRUE(pictures[level]->ok()) << "level " << level;
    EXPECT_EQ(pictures[level]->width(), 320) << "level " << level;
    EXPECT_EQ(pictures[level]->height(), 480) << "level " << level;
  }
  RenderSettings::current().setQualityLevel(1);

  const test::Picture& medium = *pictures[1];
  for (int level : {0, 2}) {
    const test::Picture& pic = *pictures[level];
    // Away from edges every pixel matches; the edges of the boxes may blend differently.
    int differ = 0;
    for (int y = 0; y < pic.height(); ++y)
      for (int x = 0; x < pic.width(); ++x) {
        test::Rgb a = pic.at(x, y), b = medium.at(x, y);
        if (std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 24) ++differ;
      }
    EXPECT_LT(differ, pic.width() * pic.height() / 25) << "level " << level << ": " << differ << " pixels differ";
    // Each box's colour where medium shows it, so the picture is neither shifted, cropped, nor black.
    auto* c = cam->getComponent<Camera>();
    const Vec3 tops[3] = {{-3, 1, 0}, {0, 1, 4}, {3, 1, 0}};
    for (int i = 0; i < 3; ++i) {
      Vec3 s = c->worldToScreenPoint(tops[i]);
      test::Rgb px = pic.at(static_cast<int>(s.x), pic.height() - 1 - static_cast<int>(s.y));
      int channel[3] = {px.r, px.g, px.b};
      for (int k = 0; k < 3; ++k) {
        if (k == i) continue;
        EXPECT_GT(channel[i], channel[k] + 60) << "level " << level << ", box " << i;
      }
    }
  }
}
