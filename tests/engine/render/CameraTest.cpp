// Camera matrices and conversions between world and screen.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "support/harness.h"

using namespace fh;

namespace {

// Projects known world points to pixels and back, and checks which cameras are listed and which
// one counts as the main one. The fixture fixes a 540 by 1170 screen and a camera pitched 45
// degrees down from (0, 18, -15), and the expected pixels follow from those numbers. The screen
// size is static state shared with other tests, so it is set again after each test.
class CameraTest : public ::testing::Test {
protected:
  test::TestWorld world;
  Camera* cam = nullptr;
  void SetUp() override {
    Screen::setSize(540, 1170);
    auto o = world.create("cam");
    o->transform().setPosition({0, 18, -15});
    o->transform().setEulerAngles({45, 0, 0});
    cam = o->addComponent<Camera>();
  }
  void TearDown() override { Screen::setSize(540, 1170); }
};

}  // namespace

TEST_F(CameraTest, ThePointAtTheCentreOfViewLandsAtTheScreenCentre) {
  // (0, 18, -15) turned 45 degrees down looks at the origin.
  for (float d : {1.0f, 12.0f, 80.0f}) {
    // Depth must not shift a point on the view axis: at 1, 12 or 80 units it stays at half of 540
    // and half of 1170.
    Vec3 s = cam->worldToScreenPoint(cam->transform().position() + cam->transform().forward() * d);
    EXPECT_NEAR(s.x, 270, 0.01f);
    EXPECT_NEAR(s.y, 585, 0.01f);
  }
  // Looking 45 degrees down from a height of 18, the view axis meets the floor at z = 3.
  Vec3 floor = cam->worldToScreenPoint({0, 0, 3});
  EXPECT_NEAR(floor.x, 270, 0.01f);
  EXPECT_NEAR(floor.y, 585, 0.01f);
  // The axis drops 18 while it advances 18 in z, from -15 to 3, so its length is 18 times the root
  // of 2, about 25.46.
  EXPECT_NEAR(floor.z, 18 * std::sqrt(2.0f), 1e-3f) << "z is the distance along the view axis";
  EXPECT_LT(cam->worldToScreenPoint({0, 0, 0}).y, 585) << "the origin, nearer, is lower on the screen";
}

TEST_F(CameraTest, ScreenAxesFollowTheWorld) {
  Vec3 c = cam->worldToScreenPoint({0, 0, 0});
  EXPECT_GT(cam->worldToScreenPoint({1, 0, 0}).x, c.x) << "+x is to the right";
  EXPECT_GT(cam->worldToScreenPoint({0, 1, 0}).y, c.y) << "+y is up the screen (origin bottom-left)";
  EXPECT_GT(cam->worldToScreenPoint({0, 0, 2}).y, c.y) << "farther along the floor is higher on the screen";
  // The top edge of the screen is half the vertical field of view above the centre.
  cam->transform().setPosition({0, 0, 0});
  cam->transform().setEulerAngles({0, 0, 0});
  // At distance 10 the view reaches 10 * t up, and sideways that times the aspect ratio 540 /
  // 1170.
  float t = std::tan(cam->fieldOfView * 0.5f * kDeg2Rad);
  EXPECT_NEAR(cam->worldToScreenPoint({0, 10 * t, 10}).y, 1170, 0.05f);
  EXPECT_NEAR(cam->worldToScreenPoint({10 * t * 540.0f / 1170.0f, 0, 10}).x, 540, 0.05f);
}

TEST_F(CameraTest, ScreenToWorldUndoesWorldToScreen) {
  for (Vec3 p : {Vec3{1, 2, 3}, Vec3{-4, 0, 6}, Vec3{0.5f, -1, -2}}) {
    Vec3 s = cam->worldToScreenPoint(p);
    // The round trip needs s.z, the depth, because x and y alone only fix a ray.
    Vec3 back = cam->screenToWorldPoint(s);
    EXPECT_NEAR(back.x, p.x, 1e-3f);
    EXPECT_NEAR(back.y, p.y, 1e-3f);
    EXPECT_NEAR(back.z, p.z, 1e-3f);
  }
}

TEST_F(CameraTest, ActiveCamerasAreListedInDepthOrder) {
  cam->depth = 5;
  auto ui = world.create("ui")->addComponent<Camera>();
  ui->depth = 10;
  auto low = world.create("low")->addComponent<Camera>();
  low->depth = -1;
  auto off = world.create("off")->addComponent<Camera>();
  off->setEnabled(false);
  auto list = Camera::allCameras();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], low);
  EXPECT_EQ(list[1], cam);
  EXPECT_EQ(list[2], ui);
  ui->gameObject().setActive(false);
  EXPECT_EQ(Camera::allCameras().size(), 2u) << "a camera on an inactive object does not render";
  ui->gameObject().setTag("MainCamera");
  // The tagged ui camera is inactive, so the choice falls to low, the first in depth order, and
  // not to cam.
  EXPECT_EQ(Camera::main(), low) << "MainCamera only counts while it renders";
  cam->gameObject().setTag("MainCamera");
  EXPECT_EQ(Camera::main(), cam);
}
