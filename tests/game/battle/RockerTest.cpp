// The joystick: capture range, dead zone, rim, release and disable, and desktop steering, read
// by a stand-in hero that subscribes the way the real one does.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSpace.h"
#include "game/battle/RockerScript.h"
#include "support/GameState.h"
#include "support/harness.h"

namespace {

// Stands in for the hero: takes the joystick's callbacks when it starts.
class RockerProbeHero : public fh::Component {
  FH_COMPONENT(RockerProbeHero, fh::Component)

public:
  // One entry per onMove call, in order, so the size counts the joystick's reports as well as
  // keeping their bearings.
  std::vector<float> angles;
  int ends = 0;
  void start() override {
    // The joystick must have published itself before this start runs. A failed assertion returns
    // from start only: the test body goes on with no callbacks set.
    RockerScript* rocker = RockerScript::s_instance.get();
    ASSERT_NE(rocker, nullptr);
    rocker->onMove = [this](float a) { angles.push_back(a); };
    rocker->onMoveEnd = [this] { ++ends; };
  }
  static void reflect(fh::Reflect<RockerProbeHero>&) {}
};
FH_REGISTER_COMPONENT(RockerProbeHero)

constexpr fh::Vec2 kCentre{0, -300};  // the fixture joystick's resting place, canvas units
constexpr float kRadius = 100;

class RockerTest : public ::testing::Test {
protected:
  // Owns the scene; the raw pointers below point into it and are dead once TearDown resets it.
  std::unique_ptr<fh::test::TestWorld> world;
  fh::GameObject* canvas = nullptr;
  RockerScript* rocker = nullptr;
  RockerProbeHero* hero = nullptr;

  void SetUp() override {
    fh::Screen::setSize(720, 1560);  // one window pixel per canvas unit
    world = std::make_unique<fh::test::TestWorld>();
    fh::Canvas::createStandard(&canvas, nullptr);
    auto obj = world->instantiate("Battle/Hud/Rocker", canvas);
    ASSERT_TRUE(obj);
    rocker = obj->getComponent<RockerScript>();
    // Created after the joystick, so that s_instance is there when the step below runs this
    // component's start.
    hero = world->create("hero")->addComponent<RockerProbeHero>();
    world->step();
  }
  void TearDown() override {
    // The input object is a singleton that outlives the world, so its source is put back here by
    // hand.
    fh::Input::instance().setSource(nullptr);
    world.reset();
    fh::test::resetGameState();
  }
  fh::ScriptedInput& input() { return fh::Input::instance().scripted(); }
  // Takes canvas units and converts them, because the scripted input wants window coordinates.
  // Like moveTo and release it runs exactly one frame, and the report counts in the tests rely on
  // that.
  void press(fh::Vec2 p) {
    fh::Vec2 w = fh::UiSpace::canvasToWindow(p);
    input().press(w.x, w.y);
    world->step();
  }
  void moveTo(fh::Vec2 p) {
    fh::Vec2 w = fh::UiSpace::canvasToWindow(p);
    input().move(w.x, w.y);
    world->step();
  }
  void release() {
    input().release();
    world->step();
  }
  fh::Vec3 rockerLocal() const { return rocker->gameObject().transform().localPosition(); }
  // Measured from the knob's parent, not the canvas, so zero means centred wherever the joystick
  // has jumped to.
  fh::Vec3 knobLocal() const { return rocker->m_ball->transform().localPosition(); }
};

TEST_F(RockerTest, StartTakesTheBaseRadiusAndTheRestingPlace) {
  EXPECT_FLOAT_EQ(rocker->m_bgRadius, kRadius);
  EXPECT_FLOAT_EQ(rocker->m_rockerInitPos.x, kCentre.x);
  EXPECT_FLOAT_EQ(rocker->m_rockerInitPos.y, kCentre.y);
  // A drag has to be longer than this to steer; the dead-zone test below tries 15 and 25 units.
  EXPECT_FLOAT_EQ(rocker->m_triggerMoveLength, 20);
}

TEST_F(RockerTest, APressOnOrNearTheBaseStartsADragAndAFarOneIsIgnored) {
  struct Case {
    fh::Vec2 offset;
    bool drags;
    bool jumps;  // the joystick moves under the finger
  };
  // Distances from the centre: 60 lies inside the radius of 100 and leaves the joystick in place;
  // 250 (also for -150, 200) makes it jump; 350 and about 354 are ignored. The capture limit
  // therefore lies somewhere between 250 and 350.
  for (Case c : {Case{{60, 0}, true, false}, Case{{0, 250}, true, true}, Case{{-150, 200}, true, true},
                 Case{{0, 350}, false, false}, Case{{250, 250}, false, false}}) {
    SCOPED_TRACE(std::to_string(c.offset.x) + "," + std::to_string(c.offset.y));
    fh::Vec2 p = kCentre + c.offset;
    press(p);
    EXPECT_EQ(rocker->m_isStartMove, c.drags);
    if (c.jumps) {
      EXPECT_NEAR(rockerLocal().x, p.x, 1e-3);
      EXPECT_NEAR(rockerLocal().y, p.y, 1e-3);
      EXPECT_NEAR(knobLocal().x, 0, 1e-3) << "knob centred after the jump";
      EXPECT_NEAR(knobLocal().y, 0, 1e-3);
    } else {
      EXPECT_NEAR(rockerLocal().x, kCentre.x, 1e-3);
      EXPECT_NEAR(rockerLocal().y, kCentre.y, 1e-3);
    }
    if (c.drags && !c.jumps) {
      EXPECT_NEAR(knobLocal().x, c.offset.x, 1e-3) << "knob under the finger";
    }
    release();
    EXPECT_FALSE(rocker->m_isStartMove);
    EXPECT_NEAR(rockerLocal().y, kCentre.y, 1e-3) << "back at the resting place";
  }
  // Three of the five cases drag, so the releases after the two ignored presses must not have
  // added an end.
  EXPECT_EQ(hero->ends, 3) << "each drag that started ended once";
}

TEST_F(RockerTest, TheDeadZoneSwallowsSmallDragsAndBeyondItTheAngleComesEveryFrame) {
  press(kCentre);
  moveTo(kCentre + fh::Vec2{9, 12});  // 15 units
  world->step(3);
  EXPECT_TRUE(hero->angles.empty());
  // Zero is also the bearing of straight up, so the empty list above is what proves that nothing
  // was reported.
  EXPECT_EQ(rocker->getRockerAngle(), 0);

  moveTo(kCentre + fh::Vec2{15, 20});  // 25 units
  world->step(3);
  // One frame from moveTo and three from step; the finger holds still, yet each of them reports.
  ASSERT_EQ(hero->angles.size(), 4u) << "one report per held frame";
  // Bearings run clockwise from straight up: atan(20/15) is 53.13 degrees above the x axis, which
  // gives 90 - 53.13 = 36.87.
  float expected = 90 - std::atan(20.0f / 15.0f) * 57.29578f;
  for (float a : hero->angles) EXPECT_NEAR(a, expected, 1e-3);
  EXPECT_EQ(hero->ends, 0);
}

TEST_F(RockerTest, DragsStraightAlongAnAxisSteerThatWay) {
  struct Case {
    fh::Vec2 offset;
    float angle;
  };
  // An offset of 50 is past the dead zone of 20 and inside the rim of 100, so neither limit plays
  // a part.
  for (Case c : {Case{{50, 0}, 90}, Case{{0, 50}, 0}, Case{{-50, 0}, 270}, Case{{0, -50}, 180}}) {
    SCOPED_TRACE(std::to_string(c.offset.x) + "," + std::to_string(c.offset.y));
    hero->angles.clear();
    press(kCentre);
    moveTo(kCentre + c.offset);
    // The press at the centre has no length and reports nothing; the single entry comes from the
    // frame in moveTo.
    ASSERT_EQ(hero->angles.size(), 1u);
    // Compared exactly, unlike the slanted drags: a drag along an axis must give the round bearing
    // without any rounding error.
    EXPECT_EQ(hero->angles[0], c.angle);
    release();
  }
}

TEST_F(RockerTest, BeyondTheBaseTheKnobStaysOnTheRimInTheFingersQuarter) {
  // Each coordinate of a rim point on a diagonal: 100 * sqrt(0.5) is about 70.71.
  float r = kRadius * std::sqrt(0.5f);
  struct Case {
    fh::Vec2 offset;
    fh::Vec2 knob;
    float angle;
  };
  // Straight along an axis the knob stays on that axis: a finger right below the base pulls it
  // down, one level to the left pulls it left.
  for (Case c : {Case{{150, 150}, {r, r}, 45}, Case{{-150, 150}, {-r, r}, 315}, Case{{-150, -150}, {-r, -r}, 225},
                 Case{{150, -150}, {r, -r}, 135}, Case{{0, -200}, {0, -kRadius}, 180}, Case{{-200, 0}, {-kRadius, 0}, 270},
                 Case{{200, 0}, {kRadius, 0}, 90}, Case{{0, 200}, {0, kRadius}, 0}}) {
    SCOPED_TRACE(std::to_string(c.offset.x) + "," + std::to_string(c.offset.y));
    hero->angles.clear();
    press(kCentre);
    moveTo(kCentre + c.offset);
    EXPECT_NEAR(knobLocal().x, c.knob.x, 1e-2);
    EXPECT_NEAR(knobLocal().y, c.knob.y, 1e-2);
    ASSERT_EQ(hero->angles.size(), 1u);
    EXPECT_NEAR(hero->angles[0], c.angle, 1e-2);
    release();
  }
}

TEST_F(RockerTest, ReleaseCentresEverythingAndReportsTheEndOnce) {
  // The joystick jumps to the finger here, so the next move counts as (60, 50) from its new
  // centre, about 78 units, and steers.
  press(kCentre + fh::Vec2{0, 250});
  moveTo(kCentre + fh::Vec2{60, 300});
  ASSERT_EQ(hero->angles.size(), 1u);
  release();
  EXPECT_EQ(hero->ends, 1);
  EXPECT_FALSE(rocker->m_isStartMove);
  EXPECT_NEAR(knobLocal().x, 0, 1e-3);
  EXPECT_NEAR(knobLocal().y, 0, 1e-3);
  EXPECT_NEAR(rocker->m_bg->transform().localPosition().x, 0, 1e-3);
  EXPECT_NEAR(rockerLocal().x, kCentre.x, 1e-3);
  EXPECT_NEAR(rockerLocal().y, kCentre.y, 1e-3);
  // Idle frames after the release must add neither a second end nor another angle.
  world->step(3);
  EXPECT_EQ(hero->ends, 1);
  EXPECT_EQ(hero->angles.size(), 1u) << "nothing after the release";
}

TEST_F(RockerTest, DisablingMidDragEndsItLikeAReleaseAndStopsReadingInput) {
  press(kCentre + fh::Vec2{0, 250});
  moveTo(kCentre + fh::Vec2{60, 300});
  // No frame is run before the checks below: disabling has to end the drag within the call itself.
  rocker->setIsEnable(false);
  EXPECT_EQ(hero->ends, 1);
  EXPECT_FALSE(rocker->m_isStartMove);
  EXPECT_NEAR(rockerLocal().y, kCentre.y, 1e-3);
  EXPECT_NEAR(knobLocal().x, 0, 1e-3);
  size_t reports = hero->angles.size();
  // The finger is still down from before. Its move and release, and then a whole new press, must
  // all go unnoticed.
  moveTo(kCentre + fh::Vec2{-60, 300});
  release();
  press(kCentre);
  moveTo(kCentre + fh::Vec2{60, 60});
  EXPECT_EQ(hero->angles.size(), reports);
  EXPECT_EQ(hero->ends, 1) << "the release while disabled is not reported";
  EXPECT_FALSE(rocker->m_isStartMove);
  // Lifts the finger before the joystick is enabled again, so that the press further down starts a
  // fresh drag.
  release();

  rocker->setIsEnable(false);
  EXPECT_EQ(hero->ends, 1) << "disabling a resting joystick reports nothing";
  rocker->setIsEnable(true);
  press(kCentre);
  moveTo(kCentre + fh::Vec2{60, 60});
  EXPECT_EQ(hero->angles.size(), reports + 1);
}

TEST_F(RockerTest, HidingScalesXToZeroAndKeepsReadingInput) {
  // Hiding is separate from disabling: it squeezes only the x scale to zero and leaves isEnable
  // true.
  rocker->setIsShow(false);
  fh::Vec3 s = rocker->gameObject().transform().localScale();
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(s.y, 1);
  EXPECT_EQ(s.z, 1);
  EXPECT_TRUE(rocker->isEnable);
  rocker->setIsShow(true);
  EXPECT_EQ(rocker->gameObject().transform().localScale().x, 1);
}

TEST_F(RockerTest, KeysSteerAtTheirBearingAndLettingGoReleases) {
  struct Case {
    std::vector<std::string> keys;
    float angle;
  };
  // An angle of -1 is no bearing; it marks the case where no steering is expected.
  for (const Case& c : {Case{{"Up"}, 0}, Case{{"Right"}, 90}, Case{{"Down"}, 180}, Case{{"Left"}, 270},
                        Case{{"W"}, 0}, Case{{"D"}, 90}, Case{{"S"}, 180}, Case{{"A"}, 270},
                        Case{{"W", "D"}, 45}, Case{{"Down", "Left"}, 225}, Case{{"Up", "Down"}, -1}}) {
    SCOPED_TRACE(c.keys[0] + (c.keys.size() > 1 ? "+" + c.keys[1] : ""));
    hero->angles.clear();
    // Reset along with the angles, so that each case counts only its own end.
    hero->ends = 0;
    // All keys go down before the first frame. Stepping between them would let Up steer alone for
    // a frame before Down cancels it.
    for (const auto& k : c.keys) input().keyDown(k);
    world->step(3);
    if (c.angle < 0) {
      EXPECT_TRUE(hero->angles.empty()) << "opposite keys cancel";
    } else {
      ASSERT_EQ(hero->angles.size(), 3u) << "every frame, like a held drag";
      for (float a : hero->angles) EXPECT_NEAR(a, c.angle, 1e-3);
      EXPECT_NEAR(rocker->getRockerAngle(), c.angle, 1e-3);
      fh::Vec3 k = knobLocal();
      // Keys have no drag length, so the knob is shown at full deflection, 100 units from its
      // centre.
      EXPECT_NEAR(std::sqrt(k.x * k.x + k.y * k.y), kRadius, 1e-2) << "knob shown on the rim";
    }
    for (const auto& k : c.keys) input().keyUp(k);
    world->step(2);
    // Opposite keys never began a move, so letting them go ends none. For the others the second
    // frame shows that the end is not repeated.
    EXPECT_EQ(hero->ends, c.angle < 0 ? 0 : 1);
    EXPECT_NEAR(knobLocal().x, 0, 1e-3);
    EXPECT_EQ(rocker->getRockerAngle(), 0);
  }
}

TEST_F(RockerTest, TheGamepadStickSteersToo) {
  input().stick({0.8f, 0});
  world->step(2);
  // Must stop the test when empty, since back() on an empty vector is undefined.
  ASSERT_FALSE(hero->angles.empty());
  EXPECT_NEAR(hero->angles.back(), 90, 1e-3);
  // Only the direction sets the bearing: left and down by the same amount gives 225, although the
  // stick is not fully tilted.
  input().stick({-0.5f, -0.5f});
  world->step();
  EXPECT_NEAR(hero->angles.back(), 225, 1e-3);
  input().stick({0, 0});
  world->step(2);
  EXPECT_EQ(hero->ends, 1);
}

TEST_F(RockerTest, DisablingWhileKeysSteerEndsTheMoveAndIgnoresThem) {
  input().keyDown("Right");
  world->step(2);
  rocker->setIsEnable(false);
  EXPECT_EQ(hero->ends, 1);
  size_t reports = hero->angles.size();
  world->step(3);
  EXPECT_EQ(hero->angles.size(), reports);
  // The key was held throughout the disabled time; letting it go must not count as a second end.
  input().keyUp("Right");
  world->step(2);
  EXPECT_EQ(hero->ends, 1);
}

TEST_F(RockerTest, APointerDragTakesOverFromTheKeys) {
  input().keyDown("Left");
  world->step(2);
  press(kCentre);
  moveTo(kCentre + fh::Vec2{60, 60});
  EXPECT_NEAR(hero->angles.back(), 45, 1e-2) << "the drag's bearing, not the key's";
  release();
  // The change from key to drag and the release together give one end, not two.
  EXPECT_EQ(hero->ends, 1);
  world->step();
  // The key never went up, so one frame after the release is enough for it to steer left again.
  EXPECT_NEAR(hero->angles.back(), 270, 1e-3) << "the still-held key steers again";
  input().keyUp("Left");
  world->step(2);
  // The second end belongs to the move the key took up again after the drag.
  EXPECT_EQ(hero->ends, 2);
}

}  // namespace
