// The game in the background: while the platform says it is suspended no frame runs, the clock
// stands still, playing sounds pause; coming back, everything goes on where it was.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/platform/SdlGlPlatform.h"
#include "support/harness.h"

using namespace fh;
using namespace fh::test;

namespace {

// Reports itself suspended for the polls [from, to); records what the game looked like then.
class BackgroundPlatform : public Platform {
public:
  int from = 0, to = 0, polls = 0;
  AudioSource* watched = nullptr;
  std::vector<bool> pausedWhileAway;
  long framesWhenBack = -1;
  double timeWhenBack = -1;
  void pollEvents(Engine& e) override {
    ++polls;
    if (polls == to + 1) {
      framesWhenBack = e.frameCount();
      timeWhenBack = e.time();
    }
  }
  bool suspended() const override { return polls > from && polls <= to; }
  // Called in the background, after the engine has heard of it.
  void waitEvents(int) override {
    if (watched) pausedWhileAway.push_back(watched->isPaused());
  }
};

TEST(Suspend, NoFrameRunsInTheBackgroundAndTheSoundsWaitWithIt) {
  TestWorld world(0.05f);
  auto* platform = new BackgroundPlatform;
  platform->from = 3;  // two frames, then three polls in the background
  platform->to = 6;
  world.engine().setPlatform(std::unique_ptr<Platform>(platform));
  auto* music = world.create("music")->addComponent<AudioSource>();
  music->setClip(AudioClip::load("Audios/Test/blip"));
  music->setLoop(true);
  music->play();
  platform->watched = music;

  world.engine().run(5);
  EXPECT_EQ(platform->polls, 8) << "five frames and three polls away";
  EXPECT_EQ(platform->framesWhenBack, 3);
  EXPECT_NEAR(platform->timeWhenBack, 0.15, 1e-6) << "the clock stood still";
  EXPECT_EQ(platform->pausedWhileAway, (std::vector<bool>{true, true, true}));
  EXPECT_FALSE(world.engine().isSuspended());
  EXPECT_TRUE(music->isPlaying()) << "the music goes on when the game is back";
  EXPECT_EQ(world.engine().frameCount(), 5);
  EXPECT_TRUE(world.log().contains("the window went to the background"));
}

TEST(Suspend, ASourceThePlayerPausedStaysPausedWhenTheGameComesBack) {
  TestWorld world(0.05f);
  auto* platform = new BackgroundPlatform;
  platform->from = 2;
  platform->to = 3;
  world.engine().setPlatform(std::unique_ptr<Platform>(platform));
  auto* a = world.create("a")->addComponent<AudioSource>();
  auto* b = world.create("b")->addComponent<AudioSource>();
  for (AudioSource* s : {a, b}) {
    s->setClip(AudioClip::load("Audios/Test/blip"));
    s->setLoop(true);
    s->play();
  }
  world.step();
  b->pause();
  world.engine().run(3);
  EXPECT_TRUE(a->isPlaying());
  EXPECT_TRUE(b->isPaused());
}

// Which window events put the desktop window in the background.
struct WindowCase {
  std::vector<Uint8> events;
  bool inBackground;
};

class WindowActivityCases : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowActivityCases, FollowFocusAndVisibility) {
  SdlGlPlatform::WindowActivity activity;
  for (Uint8 e : GetParam().events) activity.onWindowEvent(e);
  EXPECT_EQ(activity.inBackground(), GetParam().inBackground);
}

INSTANTIATE_TEST_SUITE_P(
    Events, WindowActivityCases,
    ::testing::Values(WindowCase{{}, false},  // no focus event at all: in front
                      WindowCase{{SDL_WINDOWEVENT_FOCUS_LOST}, true},
                      WindowCase{{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}, false},
                      WindowCase{{SDL_WINDOWEVENT_MINIMIZED}, true},
                      WindowCase{{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}, false},
                      WindowCase{{SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}, false},
                      WindowCase{{SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_FOCUS_GAINED}, true},
                      WindowCase{{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_LOST},
                                 true}));

}  // namespace
