/*
 * Feeds input events to the one shared Input object and checks what its static getters report
 * frame by frame. Events come either from a script or as hand-built SDL events, and they take
 * effect at the next world.step(), so each test queues first, steps, and then reads. Down and up
 * answers hold for a single frame, while held state and the pointer position carry over. A press
 * and a release of the same key or button are spread over two frames, so that neither is lost.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include "support/harness.h"

namespace fh::test {
namespace {

// Asking for scripted() also makes the script the source of input, so real device events are
// ignored in these tests.
class InputTest : public ::testing::Test {
protected:
  TestWorld world;
  Input& input = Input::instance();
  ScriptedInput& script = input.scripted();

  // Gathers the primary button's three flags and the position, so that one comparison checks them
  // together and a failure in any of them shows up.
  struct Pointer {
    bool down, held, up;
    Vec2 pos;
    bool operator==(const Pointer&) const = default;
  };
  static Pointer pointer() {
    return {Input::getMouseButtonDown(0), Input::getMouseButton(0), Input::getMouseButtonUp(0), Input::mousePosition()};
  }
};

// The release carries no position of its own: the pointer stays at the last place it was moved to,
// (150, 260), in the release frame and after it.
TEST_F(InputTest, PointerGoesDownIsHeldAndGoesUpAcrossFrames) {
  script.press(100, 200);
  world.step();
  EXPECT_EQ(pointer(), (Pointer{true, true, false, {100, 200}}));
  world.step();
  EXPECT_EQ(pointer(), (Pointer{false, true, false, {100, 200}}));
  script.move(150, 260);
  world.step();
  EXPECT_EQ(pointer(), (Pointer{false, true, false, {150, 260}}));
  script.release();
  world.step();
  EXPECT_EQ(pointer(), (Pointer{false, false, true, {150, 260}}));
  world.step();
  EXPECT_EQ(pointer(), (Pointer{false, false, false, {150, 260}}));
}

TEST_F(InputTest, PressAndReleaseQueuedTogetherSpanTwoFrames) {
  // A tap shorter than a frame: the press is seen (down and held) before the release.
  script.tap(10, 20);
  // Takes only the press from the queue; the release waits for the next step. Applied in one
  // frame, the pair would leave the button not held in the frame it went down.
  world.step();
  EXPECT_EQ(pointer(), (Pointer{true, true, false, {10, 20}}));
  world.step();
  EXPECT_EQ(pointer(), (Pointer{false, false, true, {10, 20}}));
}

// Positions count from the top, so y = 1000 on a screen 1170 high is 1170 - 1000 = 170 from the
// bottom. x is unchanged.
TEST_F(InputTest, BottomLeftPositionFlipsWithTheScreenHeight) {
  input.setScreenSize(540, 1170);
  script.press(40, 1000);
  world.step();
  EXPECT_EQ(Input::mousePositionBottomLeft(), (Vec2{40, 170}));
}

// key() queues a press and a release together. The first frame sees the key down and held, the
// second sees it go up and no longer held, and the third sees nothing.
TEST_F(InputTest, KeyGoesDownForExactlyOneFrame) {
  script.key("Q");
  world.step();
  EXPECT_TRUE(Input::getKeyDown("Q"));
  EXPECT_TRUE(Input::getKeyDown("q")) << "names compare without case";
  EXPECT_TRUE(Input::getKey("Q"));
  EXPECT_TRUE(Input::anyKeyDown());
  EXPECT_FALSE(Input::getKeyDown("W"));
  world.step();
  EXPECT_FALSE(Input::getKeyDown("Q"));
  EXPECT_TRUE(Input::getKeyUp("Q"));
  EXPECT_FALSE(Input::getKey("Q"));
  world.step();
  EXPECT_FALSE(Input::getKeyDown("Q"));
  EXPECT_FALSE(Input::getKeyUp("Q"));
  EXPECT_FALSE(Input::anyKeyDown());
}

// The bools add up as 0 or 1 per frame, so five frames with the key held give 1 down and 5 held.
TEST_F(InputTest, HeldKeyIsDownOnlyInItsFirstFrame) {
  script.keyDown("Up");
  int downs = 0, helds = 0;
  for (int i = 0; i < 5; ++i) {
    world.step();
    downs += Input::getKeyDown("Up");
    helds += Input::getKey("Up");
  }
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(helds, 5);
  script.keyUp("Up");
  world.step();
  EXPECT_TRUE(Input::getKeyUp("Up"));
  EXPECT_FALSE(Input::getKey("Up"));
}

// Two presses and two releases need at most four frames at one event per frame, so six leave room
// to spare. Merging the repeated press into the first would count 1.
TEST_F(InputTest, SameKeyTwiceInOneFrameIsSeenTwice) {
  script.key("P");
  script.key("P");
  int downs = 0;
  for (int i = 0; i < 6; ++i) {
    world.step();
    downs += Input::getKeyDown("P");
  }
  EXPECT_EQ(downs, 2);
}

// With multi-touch off, a second finger changes neither the pointer nor the touch count for as
// long as the first is on the screen.
TEST_F(InputTest, MultiTouchOffIgnoresTheSecondFinger) {
  Input::setMultiTouchEnabled(false);
  script.touchDown(1, 100, 100);
  world.step();
  EXPECT_EQ(pointer(), (Pointer{true, true, false, {100, 100}}));
  script.touchDown(2, 300, 300);
  script.touchMove(2, 320, 320);
  world.step();
  EXPECT_EQ(pointer(), (Pointer{false, true, false, {100, 100}}));
  EXPECT_EQ(Input::touchCount(), 1);
  script.touchUp(2);
  world.step();
  EXPECT_EQ(pointer(), (Pointer{false, true, false, {100, 100}})) << "the ignored finger's lift is no release";
  // A move does not hold back the release: both land in the same frame, and the release is
  // reported at the new place (110, 120).
  script.touchMove(1, 110, 120);
  script.touchUp(1);
  world.step();
  EXPECT_EQ(pointer(), (Pointer{false, false, true, {110, 120}}));
  EXPECT_EQ(Input::touchCount(), 0);
}

// Presses of different fingers need no separate frames, so one step counts both. The pointer
// follows finger 1 alone, and lifting it reports a button release even though finger 2 is still on
// the screen.
TEST_F(InputTest, MultiTouchOnCountsFingersButTheFirstStaysPrimary) {
  Input::setMultiTouchEnabled(true);
  script.touchDown(1, 100, 100);
  script.touchDown(2, 300, 300);
  world.step();
  EXPECT_EQ(Input::touchCount(), 2);
  script.touchMove(2, 320, 320);
  world.step();
  EXPECT_EQ(Input::mousePosition(), (Vec2{100, 100}));
  script.touchUp(1);
  world.step();
  EXPECT_TRUE(Input::getMouseButtonUp(0));
  EXPECT_EQ(Input::touchCount(), 1);
}

// The stick's values arrive unchanged, sign included. Button names, like key names, compare
// without case: "a" is pressed and "A" is found held.
TEST_F(InputTest, GamepadStickAndButtons) {
  script.stick({0.5f, -1});
  script.button("a", true);
  world.step();
  EXPECT_EQ(Input::leftStick(), (Vec2{0.5f, -1}));
  EXPECT_TRUE(Input::getButtonDown("a"));
  world.step();
  EXPECT_FALSE(Input::getButtonDown("a"));
  EXPECT_TRUE(Input::getButton("A"));
  script.button("a", false);
  world.step();
  EXPECT_FALSE(Input::getButton("a"));
}

// Text typed in several pieces before a frame is joined in order, and the next frame starts with
// an empty string.
TEST_F(InputTest, TypedTextLastsOneFrame) {
  script.type("你好");
  script.type("a");
  world.step();
  EXPECT_EQ(Input::inputString(), "你好a");
  world.step();
  EXPECT_EQ(Input::inputString(), "");
}

// --- SDL events -------------------------------------------------------------------------------

SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  e.button.which = which;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// A nonzero repeat marks the event as the keyboard's auto-repeat rather than a new press.
SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat;
  return e;
}

// x and y are fractions of the window from 0 to 1, as SDL reports touches, not pixels.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// Leaves scripted() alone, because calling it would stop Input from listening to the SDL events
// sent here.
class InputSdlTest : public ::testing::Test {
protected:
  TestWorld world;
  Input& input = Input::instance();
};

// Different keys and buttons do not wait for each other: the click and both key presses show up in
// the same frame.
TEST_F(InputSdlTest, MouseAndKeysFromSdl) {
  input.handleSdlEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 12, 34));
  input.handleSdlEvent(key(SDL_KEYDOWN, SDLK_UP));
  input.handleSdlEvent(key(SDL_KEYDOWN, SDLK_ESCAPE));
  world.step();
  EXPECT_TRUE(Input::getMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition(), (Vec2{12, 34}));
  EXPECT_TRUE(Input::getKeyDown("Up"));
  EXPECT_TRUE(Input::getKeyDown("Escape"));

  input.handleSdlEvent(key(SDL_KEYDOWN, SDLK_UP, 1));  // auto-repeat is no new press
  // The right button has index 1 here, although SDL numbers it 3. The left button is still held
  // from before, so it must not report down again.
  input.handleSdlEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 0, 0, 0, SDL_BUTTON_RIGHT));
  world.step();
  EXPECT_FALSE(Input::getKeyDown("Up"));
  EXPECT_TRUE(Input::getKey("Up"));
  EXPECT_TRUE(Input::getMouseButtonDown(1));
  EXPECT_FALSE(Input::getMouseButtonDown(0));

  input.handleSdlEvent(mouseButton(SDL_MOUSEBUTTONUP, 50, 60));
  input.handleSdlEvent(key(SDL_KEYUP, SDLK_UP));
  world.step();
  EXPECT_TRUE(Input::getMouseButtonUp(0));
  EXPECT_EQ(Input::mousePosition(), (Vec2{50, 60}));
  EXPECT_TRUE(Input::getKeyUp("Up"));
}

// Touch fractions are scaled by the screen size: (0.5, 0.25) on 500 by 1000 gives (250, 250), and
// lifting at (0.5, 0.5) gives (250, 500).
TEST_F(InputSdlTest, TouchCountsOnceAndInPixels) {
  input.setScreenSize(500, 1000);
  // SDL reports the finger and, by default, a mouse press made from it: only the finger counts.
  input.handleSdlEvent(finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
  // Were this press counted, it would pull the pointer to (1, 1).
  input.handleSdlEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_TOUCH_MOUSEID));
  world.step();
  EXPECT_TRUE(Input::getMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition(), (Vec2{250, 250}));
  EXPECT_EQ(Input::touchCount(), 1);
  // The mouse release made from the touch must not end the press either; the button stays held
  // until the finger itself is lifted.
  input.handleSdlEvent(mouseButton(SDL_MOUSEBUTTONUP, 1, 1, SDL_TOUCH_MOUSEID));
  world.step();
  EXPECT_TRUE(Input::getMouseButton(0));
  input.handleSdlEvent(finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
  world.step();
  EXPECT_TRUE(Input::getMouseButtonUp(0));
  EXPECT_EQ(Input::mousePosition(), (Vec2{250, 500}));
}

// A window without focus is not sent the key's release, so W would stay held for good if losing
// focus did not let go of it. The mouse button reports a normal up, so code waiting for the
// release still gets it.
TEST_F(InputSdlTest, FocusLossReleasesWhatIsHeld) {
  input.handleSdlEvent(key(SDL_KEYDOWN, SDLK_w));
  input.handleSdlEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5));
  world.step();
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  input.handleSdlEvent(e);
  world.step();
  EXPECT_FALSE(Input::getKey("W"));
  EXPECT_FALSE(Input::getMouseButton(0));
  EXPECT_TRUE(Input::getMouseButtonUp(0));
}

// Merely asking for the script switches the source, so the click and the key sent next have no
// effect.
TEST_F(InputSdlTest, ScriptedSourceReplacesTheDevice) {
  ScriptedInput& script = input.scripted();
  input.handleSdlEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 1, 2));
  input.handleSdlEvent(key(SDL_KEYDOWN, SDLK_q));
  world.step();
  EXPECT_FALSE(Input::getMouseButton(0)) << "the device is not listened to while a script drives";
  EXPECT_FALSE(Input::getKey("Q"));
  script.press(7, 8);
  world.step();
  EXPECT_EQ(Input::mousePosition(), (Vec2{7, 8}));
  // The script's press ends in a frame of its own before the source changes.
  script.release();
  world.step();

  // The Q sent earlier was dropped, so a new press is needed to show that the device is heard
  // again.
  input.setSource(nullptr);  // back to the device
  input.handleSdlEvent(key(SDL_KEYDOWN, SDLK_q));
  world.step();
  EXPECT_TRUE(Input::getKeyDown("Q"));
}

}  // namespace
}  // namespace fh::test
