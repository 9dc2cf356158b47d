/*
 * Checks the shared helper functions: time stamps and a stopwatch, text splitting and number
 * formatting, distances and angles, nearest-object search, the current animation's name and
 * pointer tests on the UI. Most are plain functions checked against tables of input and expected
 * output. Those that work on game objects get a TestWorld, which has to be stepped before
 * animation or pointer changes show. The stopwatch keeps its mark in a static field, so its test
 * resets that field first.
 */
#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/common/CommonUtil.h"
#include "support/harness.h"

namespace {

TEST(CommonUtilTimeTest, StampsCountFromTheEpoch) {
  int64_t ms = CommonUtil::getTimeStamp_Millisecond();
  int64_t s = CommonUtil::getTimeStamp_Second();
  EXPECT_GT(ms, 1'600'000'000'000);  // after 2020, in milliseconds
  // The milliseconds are read first, so the seconds may already have moved on by one. Read at 1999
  // ms and then at 2000 ms, the values are 1 and 2, a difference of 1.
  EXPECT_LE(s - ms / 1000, 1);
  EXPECT_GE(s, ms / 1000);
}

TEST(CommonUtilTimeTest, StopwatchMeasuresFromItsMark) {
  // Removes any mark left by earlier code in the same process, so that the unset case can be
  // tested.
  CommonUtil::time_start = 0;
  int64_t before = CommonUtil::getTimeStamp_Millisecond();
  int64_t unset = CommonUtil::jishi_end();  // no mark yet: the whole time stamp
  // The clock moves during the test, so the expected value is boxed in between a reading before
  // and one after.
  EXPECT_GE(unset, before);
  EXPECT_LE(unset, CommonUtil::getTimeStamp_Millisecond());

  int64_t mark = CommonUtil::jishi_start();
  EXPECT_EQ(CommonUtil::time_start, mark);
  EXPECT_GE(mark, before);
  int64_t first = CommonUtil::jishi_end();
  int64_t second = CommonUtil::jishi_end();
  // Both readings may fall in the same millisecond, so 0 and equal values are allowed. The minute
  // is a loose upper limit that tells an elapsed time from a whole time stamp without failing on a
  // slow machine.
  EXPECT_GE(first, 0);
  EXPECT_LT(first, 60'000);
  EXPECT_GE(second, first);
  EXPECT_EQ(CommonUtil::time_start, mark);  // reading does not reset the mark
}

TEST(CommonUtilTimeTest, CurrentTimeTextLooksLikeADate) {
  std::string t = CommonUtil::getCurTime();
  // Asserted before the indexing below. The 23 characters leave room for a ten-character date, a
  // space, an eight-character time and four more.
  ASSERT_EQ(t.size(), 23u) << t;
  EXPECT_EQ(t[4], '-');
  EXPECT_EQ(t[10], ' ');
  EXPECT_EQ(t[13], ':');
}

TEST(CommonUtilTextTest, CountdownText) {
  struct Case {
    int sec;
    const char* text;
  };
  // Hours wrap after a day, so a day or more shows only the remainder. 90000 is 86400 + 3600 and
  // gives 01:00:00. The last row is ten days plus 45296 s, which is 12 * 3600 + 34 * 60 + 56. A
  // caller with longer countdowns has to show the days itself.
  for (const Case& c : std::vector<Case>{{0, "00:00:00"},
                                         {7, "00:00:07"},
                                         {59, "00:00:59"},
                                         {60, "00:01:00"},
                                         {125, "00:02:05"},
                                         {3599, "00:59:59"},
                                         {3600, "01:00:00"},
                                         {3725, "01:02:05"},
                                         {86399, "23:59:59"},
                                         {86400, "00:00:00"},
                                         {90000, "01:00:00"},
                                         {864000 + 45296, "12:34:56"}})
    EXPECT_EQ(CommonUtil::sec_to_hms(c.sec), c.text) << c.sec;
}

TEST(CommonUtilTextTest, SplitAtASeparator) {
  using Pieces = std::vector<std::string>;
  struct Case {
    std::string text;
    Pieces pieces;
    bool endsWithSeparator;
  };
  // Each separator closes a piece, empty or not, and text left after the last one forms a final
  // piece. A separator at the end therefore adds no empty piece: "a|b|" gives two pieces, just as
  // "a|b" does, and "||" gives two empty ones. Only the return value of splitStrIsPerfect tells
  // "a|b|" from "a|b".
  for (const Case& c : std::vector<Case>{{"a|b", {"a", "b"}, false},
                                         {"a|b|", {"a", "b"}, true},
                                         {"|a", {"", "a"}, false},
                                         {"a||b", {"a", "", "b"}, false},
                                         {"|", {""}, true},
                                         {"||", {"", ""}, true},
                                         {"abc", {"abc"}, false},
                                         {"金币|钻石", {"金币", "钻石"}, false}}) {
    // The list starts with an entry to show that splitStr appends and does not clear; a caller
    // reusing a list has to empty it first.
    Pieces split{"kept"};
    CommonUtil::splitStr(c.text, split, '|');
    Pieces expected{"kept"};
    expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
    EXPECT_EQ(split, expected) << c.text;

    Pieces perfect;
    EXPECT_EQ(CommonUtil::splitStrIsPerfect(c.text, perfect, '|'), c.endsWithSeparator) << c.text;
    EXPECT_EQ(perfect, c.pieces) << c.text;
  }
}

// Empty text gives no piece at all, while a lone separator gives one empty piece.
TEST(CommonUtilTextTest, SplittingNothingAppendsNothing) {
  std::vector<std::string> list;
  CommonUtil::splitStr("", list, '|');
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(CommonUtil::splitStrIsPerfect("", list, '|'));
  EXPECT_TRUE(list.empty());
}

// The second argument is the number of decimals kept. Digits beyond it are dropped toward zero, so
// 2.75 gives 2.7 and -2.75 gives -2.7, and missing ones are filled with zeros.
TEST(CommonUtilTextTest, DecimalsAreCutNeverRounded) {
  struct Case {
    float num;
    int weishu;
    const char* text;
  };
  // The number is first reduced to seven significant digits, then cut or padded. So 1/3 with nine
  // decimals is 0.3333333 plus two zeros, and 12345678 becomes 12345680. With no decimals the
  // point stays, as in "2.", which a caller wanting a whole number has to allow for. Negative zero
  // loses its sign.
  for (const Case& c : std::vector<Case>{{2.75f, 1, "2.7"},
                                         {12, 1, "12.0"},
                                         {0.5f, 1, "0.5"},
                                         {3.99f, 1, "3.9"},
                                         {5, 1, "5.0"},
                                         {0.1f, 1, "0.1"},
                                         {0.1f, 3, "0.100"},  // 7 digits: no float noise
                                         {2.75f, 0, "2."},
                                         {12, 2, "12.00"},
                                         {0, 1, "0.0"},
                                         {-0.0f, 1, "0.0"},
                                         {-2.75f, 1, "-2.7"},
                                         {1.0f / 3, 2, "0.33"},
                                         {1.0f / 3, 9, "0.333333300"},
                                         {123.4567f, 2, "123.45"},
                                         {1e-5f, 1, "0.0"},  // exponent forms are written out
                                         {1e-5f, 5, "0.00001"},
                                         {1.5e-7f, 8, "0.00000015"},
                                         {12345678, 1, "12345680.0"},
                                         {3e10f, 0, "30000000000."}})
    EXPECT_EQ(CommonUtil::baoliuxiaoshu(c.num, c.weishu), c.text) << c.num << " / " << c.weishu;
}

// These values have no decimals to cut or pad, so the requested count is ignored. The spellings
// differ from the nan and inf that printf writes, so printing the float directly would not match.
TEST(CommonUtilTextTest, NonFiniteNumbersKeepTheirText) {
  EXPECT_EQ(CommonUtil::baoliuxiaoshu(NAN, 1), "NaN");
  EXPECT_EQ(CommonUtil::baoliuxiaoshu(INFINITY, 1), "Infinity");
  EXPECT_EQ(CommonUtil::baoliuxiaoshu(-INFINITY, 1), "-Infinity");
}

TEST(CommonUtilGeometryTest, Distances) {
  // The differences are 3, 4 and 12, and 9 + 16 + 144 = 169, so the distance is 13. Without z it
  // is 9 + 16 = 25, so 5.
  EXPECT_FLOAT_EQ(CommonUtil::TwoPointDistance3D({1, 2, 3}, {4, 6, 15}), 13);
  EXPECT_FLOAT_EQ(CommonUtil::TwoPointDistance2D({1, 2, 3}, {4, 6, 15}), 5);  // z ignored
  EXPECT_FLOAT_EQ(CommonUtil::TwoPointDistance3D({1, 1, 1}, {1, 1, 1}), 0);

  fh::test::TestWorld world;
  auto parent = world.create("parent");
  parent->transform().setPosition({10, 0, 0});
  auto child = world.create("child", parent.get());
  // The child is placed relative to its parent, so it stands at (10, 3, 0) in the world, 4 away
  // from other. Using the local position would give about 10.8.
  child->transform().setLocalPosition({0, 3, 0});
  auto other = world.create("other");
  other->transform().setPosition({10, 3, 4});
  EXPECT_FLOAT_EQ(CommonUtil::twoObjDistance_3D(child.get(), other.get()), 4);  // world positions
  // A null object gives 0 and a log line, not a crash. The 0 can't be told from two objects at the
  // same spot, so a caller testing for closeness has to check for null itself.
  EXPECT_FLOAT_EQ(CommonUtil::twoObjDistance_3D(child.get(), nullptr), 0);
  EXPECT_TRUE(world.log().contains("twoObjDistance_3D"));
}

// The angle is a bearing in degrees: 0 points along positive y, and it grows clockwise up to but
// not including 360.
TEST(CommonUtilGeometryTest, CompassAngle) {
  struct Case {
    fh::Vec2 from, to;
    float angle;
  };
  // The last two rows are off the diagonals. From (5, 5), one to the right and the root of 3 up is
  // 30 degrees from the vertical. The root of 3 to the left and one down is 60 degrees past
  // straight down, so 240. Identical points have no direction and give 0.
  for (const Case& c : std::vector<Case>{{{0, 0}, {1, 1}, 45},
                                         {{0, 0}, {1, -1}, 135},
                                         {{0, 0}, {-1, -1}, 225},
                                         {{0, 0}, {-1, 1}, 315},
                                         // level on an axis: the bearing along it
                                         {{0, 0}, {1, 0}, 90},
                                         {{0, 0}, {-1, 0}, 270},
                                         {{0, 0}, {0, 1}, 0},
                                         {{0, 0}, {0, -1}, 180},
                                         {{3, 7}, {3, 2}, 180},
                                         {{2, 2}, {2, 2}, 0},
                                         {{5, 5}, {6, 5 + std::sqrt(3.0f)}, 30},
                                         {{5, 5}, {5 - std::sqrt(3.0f), 4}, 240}})
    EXPECT_NEAR(CommonUtil::TwoPointAngle(c.from, c.to), c.angle, 1e-3f)
        << "(" << c.from.x << "," << c.from.y << ") -> (" << c.to.x << "," << c.to.y << ")";
}

TEST(CommonUtilGeometryTest, DegreesToRadians) {
  // Compared exactly, which pins the factor itself; the lines below allow for float rounding.
  EXPECT_EQ(CommonUtil::angleToRadian(1), 0.0174532924f);
  EXPECT_FLOAT_EQ(CommonUtil::angleToRadian(180), 3.14159265f);
  EXPECT_FLOAT_EQ(CommonUtil::angleToRadian(-90), -1.57079633f);
}

// Gives each test a world with a searcher at the origin, so an object's distance from it can be
// read off its coordinates.
class CommonUtilNearestTest : public ::testing::Test {
protected:
  fh::test::TestWorld world;
  // The initializer calls at, which uses world, so world has to be declared before this member.
  fh::GameObject* self = at("self", {0, 0, 0});

  // Only a raw pointer is handed out and the local handle ends with the call, so the object lives
  // as long as the world keeps it.
  fh::GameObject* at(const std::string& name, fh::Vec3 pos) {
    auto obj = world.create(name);
    obj->transform().setPosition(pos);
    return obj.get();
  }
};

TEST_F(CommonUtilNearestTest, StrictlyNearestWins) {
  // The distances from self are 9, 5, 5 and 2.
  fh::GameObject* far = at("far", {0, 0, 9});
  fh::GameObject* nearA = at("nearA", {3, 0, 4});
  fh::GameObject* nearB = at("nearB", {0, -5, 0});  // as near as nearA
  fh::GameObject* nearest = at("nearest", {0, 2, 0});
  // On a tie the entry earlier in the list wins, because a later one has to be strictly nearer to
  // replace it. Swapping the two, as the next line does, swaps the result.
  EXPECT_EQ(CommonUtil::minDistance(self, {far, nearA, nearB}), nearA);
  EXPECT_EQ(CommonUtil::minDistance(self, {far, nearB, nearA}), nearB);
  EXPECT_EQ(CommonUtil::minDistance(self, {far, nearA, nearest, nearB}), nearest);
  EXPECT_EQ(CommonUtil::minDistance(self, {nullptr, far}), far);  // stale entries are skipped
}

// The search limit is 10000 and is exclusive: an object exactly that far away is not found, one at
// 9999 is. Null means nothing in range, and it is also the answer for an empty list or a null
// searcher, so callers have to check for it.
TEST_F(CommonUtilNearestTest, NothingAtOrBeyondTheSearchLimit) {
  fh::GameObject* limit = at("limit", {10000, 0, 0});
  fh::GameObject* beyond = at("beyond", {0, 0, -20000});
  fh::GameObject* inside = at("inside", {9999, 0, 0});
  EXPECT_EQ(CommonUtil::minDistance(self, {}), nullptr);
  EXPECT_EQ(CommonUtil::minDistance(self, {limit, beyond}), nullptr);
  EXPECT_EQ(CommonUtil::minDistance(self, {limit, inside, beyond}), inside);
  EXPECT_EQ(CommonUtil::minDistance(nullptr, {inside}), nullptr);
}

// Distances that overflow to infinity or come out NaN are never the nearest.
TEST_F(CommonUtilNearestTest, NonFiniteDistancesAreNeverTheNearest) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  // The position is finite, but the square of 1e38 is beyond the range of a float, so the computed
  // distance becomes infinite.
  fh::GameObject* huge = at("huge", {1e38f, 0, 1e38f});
  fh::GameObject* infinite = at("infinite", {inf, 0, 0});
  fh::GameObject* broken = at("broken", {nan, 0, 0});
  fh::GameObject* near = at("near", {3, 0, 0});
  EXPECT_EQ(CommonUtil::minDistance(self, {huge, infinite, broken}), nullptr);
  // The NaN entry stands first on purpose. If it were taken as the best so far, each later
  // comparison with it would be false and near would never be chosen.
  EXPECT_EQ(CommonUtil::minDistance(self, {broken, huge, near, infinite}), near);
  // From a hero beyond every distance nothing is near.
  EXPECT_EQ(CommonUtil::minDistance(huge, {near}), nullptr);
  EXPECT_EQ(CommonUtil::minDistance(broken, {near}), nullptr);
}

}  // namespace

TEST(CommonUtilAnimator, CurrentAnimatorNameIsTheBaseLayerClipOrEmpty) {
  fh::test::TestWorld world;
  auto hero = world.create("Hero");
  world.create("body", hero.get());
  world.create("arm", hero.get());
  auto* anim = hero->addComponent<fh::Animator>();
  EXPECT_EQ(CommonUtil::getCurrentAnimatorName(nullptr), "");
  anim->setController("Anims/Test/Hero");
  // The state is called attack1 and its clip attack; the expected name below is the clip's, so
  // code comparing the result has to use clip names.
  anim->playFromStart("attack1");
  world.step();
  EXPECT_EQ(CommonUtil::getCurrentAnimatorName(anim), "attack");
  anim->crossFade("run", 0.2f);
  // A single step leaves the 0.2 s fade unfinished, and the name already has to be that of the new
  // clip.
  world.step();
  EXPECT_EQ(CommonUtil::getCurrentAnimatorName(anim), "run") << "during a cross-fade: the clip faded into";
}

TEST(CommonUtilUi, PointerInContentBoundsInclusiveAndTouchOnTheUiPlane) {
  fh::test::TestWorld world;
  fh::Screen::setSize(720, 1560);  // one window pixel per canvas unit
  fh::GameObject* canvas = nullptr;
  fh::Canvas::createStandard(&canvas, nullptr);
  auto box = world.create("box", canvas);
  auto* rt = box->addComponent<fh::RectTransform>();
  // The box is 100 by 40 around (50, 0), so it covers x from 0 to 100 and y from -20 to 20 on the
  // canvas.
  rt->setSize({100, 40});
  box->transform().setLocalPosition({50, 0, 0});
  // Window pixel (x, y) from the top-left is canvas (x - 360, 780 - y).
  struct Case {
    fh::Vec2 window;
    bool inside;
  };
  // Window x 460 is canvas x 100, right on the edge and still inside, while 461 is outside. Window
  // y 760 is the top edge at 20, and 801 is -21, just below the box.
  for (Case c : {Case{{360 + 100, 780}, true}, Case{{360 + 100, 780 - 20}, true}, Case{{360 + 101, 780}, false},
                 Case{{360, 780 + 21}, false}, Case{{360 + 50, 780}, true}}) {
    fh::Input::instance().scripted().move(c.window.x, c.window.y);
    // The scripted pointer move takes effect with the next frame, so the test steps before asking.
    world.step();
    EXPECT_EQ(CommonUtil::mousePosIsInContent(canvas, box.get()), c.inside) << c.window.x << "," << c.window.y;
  }
  EXPECT_FALSE(CommonUtil::mousePosIsInContent(canvas, nullptr));
  // Unlike the window positions above, y counts upward here: (370, 800) less half the screen,
  // (360, 780), gives (10, 20) on the UI plane, with z at 0.
  fh::Vec3 w = CommonUtil::TouchPosToWorldPos({360 + 10, 780 + 20});  // screen pixels, origin bottom-left
  EXPECT_NEAR(w.x, 10, 1e-3);
  EXPECT_NEAR(w.y, 20, 1e-3);
  EXPECT_EQ(w.z, 0);
}
