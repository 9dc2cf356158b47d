// Frustum culling: what the battle camera can see is drawn, what lies wholly outside is skipped.
#include "engine/render/Frustum.h"

#include <gtest/gtest.h>

namespace {

// A camera at the origin looking along +z with a 60° vertical view, square, near 0.3, far 100.
fh::Frustum cameraFrustum() {
  fh::Mat4 view = fh::Mat4::lookAt({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
  return fh::Frustum(fh::Mat4::perspective(60, 1, 0.3f, 100) * view);
}

struct FrustumCase {
  const char* what;
  fh::Vec3 centre;
  float radius;
  bool seen;
};

TEST(Frustum, SeesWhatIsInViewAndSkipsWhatLiesWhollyOutside) {
  const fh::Frustum f = cameraFrustum();
  const FrustumCase cases[] = {
      {"straight ahead", {0, 0, 10}, 0.5f, true},
      {"behind the camera", {0, 0, -5}, 1, false},
      {"behind, but reaching past the near plane", {0, 0, -0.5f}, 1, true},
      {"far beyond the far plane", {0, 0, 130}, 5, false},
      {"left of the view", {-20, 0, 10}, 1, false},
      {"left of the view, but large enough to reach in", {-8, 0, 10}, 4, true},
      {"above the view", {0, 20, 10}, 1, false},
      {"below the view", {0, -20, 10}, 1, false},
  };
  for (const FrustumCase& c : cases) EXPECT_EQ(f.seesSphere(c.centre, c.radius), c.seen) << c.what;
}

}  // namespace
