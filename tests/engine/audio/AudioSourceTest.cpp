/*
 * Drives AudioSource components through whole frames of a TestWorld and checks their state and the
 * backend's voice count. Most of the tests use the silent backend, where playback advances with
 * the world's frame time, so positions can be worked out in frames. The music file tests queue
 * requests with Audio and step the world until the callbacks answer. The last group swaps in the
 * SDL_mixer backend, which decodes and mixes for real.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTestFiles.h"
#include "support/harness.h"

namespace {

using fh::AudioSource;
using fh::test::TestWorld;

// A source on its own object with the 0.1 s test clip.
AudioSource* makeSource(TestWorld& world, const std::string& clip = "Audios/Test/blip") {
  // The returned pointer does not own the source. Callers use it after obj has gone out of scope,
  // so it depends on the world keeping the object alive.
  auto obj = world.create("speaker");
  auto* s = obj->addComponent<AudioSource>();
  s->setClip(fh::AudioClip::load(clip));
  return s;
}

TEST(AudioNullBackendTest, HeadlessEnginesGetTheSilentBackend) {
  TestWorld world;
  EXPECT_TRUE(fh::Audio::instance().usesNullBackend());
}

TEST(AudioNullBackendTest, PlayingEndsOnceTheClipLengthHasPassed) {
  TestWorld world;  // 1/60 s frames; the clip lasts 0.1 s = 6 frames
  AudioSource* s = makeSource(world);
  s->play();
  EXPECT_TRUE(s->isPlaying());  // at once, before the frame ends
  world.step(5);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 4.0f / 60.0f, 1e-4f);  // started at the end of the first frame
  // Seven steps in all: the first only starts the voice, the other six cover 6/60 = 0.1 s, the
  // whole clip.
  world.step(2);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(fh::Audio::instance().backend().activeVoices(), 0u);

  // play() again starts from the beginning.
  s->play();
  world.step(3);
  EXPECT_TRUE(s->isPlaying());
  // The clip is 2/60 s in at this point. Without a restart the four steps below would bring it to
  // 6/60 s and end it; restarted, it stands at 3/60 s.
  s->play();
  world.step(4);
  EXPECT_TRUE(s->isPlaying());
}

TEST(AudioNullBackendTest, LoopingSourcesKeepPlaying) {
  TestWorld world;
  AudioSource* s = makeSource(world);
  s->play();
  s->setLoop(true);  // set right after play(), as callers do: it still applies to this playback
  // Ten clip lengths. The position has to wrap at each end, which is why time() must stay below
  // 0.1 s.
  world.runFor(1.0f);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_LT(s->time(), 0.1f);
  s->stop();
  EXPECT_FALSE(s->isPlaying());
  // stop() shows in isPlaying() at once; the voice count is checked after a further step.
  world.step();
  EXPECT_EQ(fh::Audio::instance().backend().activeVoices(), 0u);
}

TEST(AudioNullBackendTest, PauseHoldsTheClipWhereItWas) {
  TestWorld world;
  AudioSource* s = makeSource(world);
  s->unPause();  // nothing to resume
  EXPECT_FALSE(s->isPlaying());
  s->play();
  world.step(3);
  s->pause();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  // Three steps have passed and the first only started the voice, so this is 2/60 s. The pause
  // below lasts ten clip lengths and must not move it.
  float at = s->time();
  world.runFor(1.0f);
  EXPECT_TRUE(s->isPaused());
  EXPECT_FLOAT_EQ(s->time(), at);
  s->unPause();
  EXPECT_TRUE(s->isPlaying());
  world.step(3);
  EXPECT_TRUE(s->isPlaying());  // 5 frames of the 6 have played
  // Two more frames would make 7 of the clip's 6, so it must have ended.
  world.step(2);
  EXPECT_FALSE(s->isPlaying());
}

TEST(AudioNullBackendTest, PausedInTheFrameItStartedStaysPaused) {
  TestWorld world;
  AudioSource* s = makeSource(world);
  s->play();
  s->pause();
  // Five clip lengths. Had the pause been lost when the voice started, the clip would have ended
  // by now and isPaused() would be false.
  world.runFor(0.5f);
  EXPECT_TRUE(s->isPaused());
  EXPECT_FLOAT_EQ(s->time(), 0.0f);
}

TEST(AudioNullBackendTest, VolumeIsClampedAndMuteKeepsIt) {
  TestWorld world;
  AudioSource* s = makeSource(world);
  // Values beyond either end are cut to the range 0 to 1. Muting must leave the stored volume
  // alone, so that 0.4 is still there to return to.
  s->setVolume(1.5f);
  EXPECT_FLOAT_EQ(s->volume(), 1.0f);
  s->setVolume(-0.2f);
  EXPECT_FLOAT_EQ(s->volume(), 0.0f);
  s->setVolume(0.4f);
  s->setMute(true);
  EXPECT_FLOAT_EQ(s->volume(), 0.4f);
  s->setPitch(1.5f);  // kept, not applied
  EXPECT_FLOAT_EQ(s->pitch(), 1.5f);
}

TEST(AudioNullBackendTest, WithoutAClipNothingPlays) {
  TestWorld world;
  auto obj = world.create("quiet");
  auto* s = obj->addComponent<AudioSource>();
  s->play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(world.log().contains("play without a clip"));
}

TEST(AudioNullBackendTest, ADestroyedOrDisabledSourceFallsSilent) {
  TestWorld world;
  AudioSource* a = makeSource(world);
  AudioSource* b = makeSource(world);
  a->play();
  // Both sources loop, so their voices cannot run out by themselves: a count of zero has to come
  // from the destroy and the deactivation.
  a->setLoop(true);
  b->play();
  b->setLoop(true);
  world.step();
  EXPECT_EQ(fh::Audio::instance().backend().activeVoices(), 2u);
  fh::GameObject::destroy(&a->gameObject());
  b->gameObject().setActive(false);
  world.step(2);
  EXPECT_EQ(fh::Audio::instance().backend().activeVoices(), 0u);
  // Only b is asked here, since the object that held a has been destroyed.
  EXPECT_FALSE(b->isPlaying());
}

TEST(AudioNullBackendTest, TemplateFieldsLoadTheClipAndPlayOnStart) {
  TestWorld world;
  auto obj = world.instantiateJson(R"({"name": "jingle", "components": [
      {"type": "AudioSource", "clipPath": "Audios/Test/blip", "playOnStart": true, "loop": true, "volume": 0.5}]})");
  ASSERT_TRUE(obj);
  auto* s = obj->getComponent<AudioSource>();
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->clip());
  EXPECT_EQ(s->clip()->name(), "Audios/Test/blip");
  // Five clip lengths, so the source still plays only if both playOnStart and loop were read from
  // the template.
  world.runFor(0.5f);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->volume(), 0.5f);
}

TEST(AudioMusicFileTest, TheClipArrivesInALaterFrame) {
  TestWorld world;
  fh::test::writeFile(world.dataDir() / "song.mp3", fh::test::makeSilentMp3(40));
  int calls = 0;
  std::shared_ptr<fh::AudioClip> got;
  auto& audio = fh::Audio::instance();
  auto obj = world.create("asker");
  // Asked from inside a frame: the same frame's audio step must not answer it.
  struct Asker : fh::Component {
    std::function<void()> f;
    void update() override {
      // exchange empties f before the call, so later updates do not send the request again and the
      // count of calls stays meaningful.
      if (f) std::exchange(f, nullptr)();
    }
  };
  obj->addComponent<Asker>()->f = [&] {
    // The callback runs in a later step than the lambda that queues it. What it captures by
    // reference must therefore be locals of the test, which outlive both.
    audio.requestMusicFile(world.dataDir() / "song.mp3", fh::AudioFormat::Mp3,
                           [&](std::shared_ptr<fh::AudioClip> clip, const std::string&) {
                             ++calls;
                             got = clip;
                           });
  };
  world.step();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(audio.pendingRequests(), 1u);
  world.step();
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(got);
  EXPECT_NEAR(got->length(), 40 * 1152 / 44100.0f, 1e-4f);
  // Further frames must not answer the same request twice.
  world.step(3);
  EXPECT_EQ(calls, 1);
}

TEST(AudioMusicFileTest, BrokenOrMissingFilesAnswerWithTheReason) {
  TestWorld world;
  fh::test::writeFile(world.dataDir() / "broken.mp3", std::vector<uint8_t>(2000, 0x42));
  auto& audio = fh::Audio::instance();
  std::vector<std::string> errors;
  for (const char* name : {"broken.mp3", "missing.mp3"})
    audio.requestMusicFile(world.dataDir() / name, fh::AudioFormat::Mp3,
                           [&](std::shared_ptr<fh::AudioClip> clip, const std::string& error) {
                             EXPECT_FALSE(clip);
                             errors.push_back(error);
                           });
  // A callback that throws is logged and does not stop the frame.
  audio.requestMusicFile(world.dataDir() / "broken.mp3", fh::AudioFormat::Mp3,
                         [](std::shared_ptr<fh::AudioClip>, const std::string&) { throw std::runtime_error("boom"); });
  world.step(2);
  // Only the first two callbacks record an error, and they must do so in the order of their
  // requests: broken.mp3 first, then missing.mp3.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("broken.mp3"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("no MPEG audio frames"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("no such file"), std::string::npos) << errors[1];
  EXPECT_TRUE(world.log().contains("boom"));
}

TEST(AudioNullBackendTest, AStreamedClipPlaysForItsLength) {
  // With 0.05 s frames, 1.0 s of stepping stays short of the 39 * 1152 / 44100 = 1.019 s clip. At
  // 1.1 s it is past the end, even with the first frame lost to starting the voice.
  TestWorld world(0.05f);
  fh::test::writeFile(world.dataDir() / "song.mp3", fh::test::makeSilentMp3(39));  // 1.019 s
  std::string error;
  auto clip = fh::AudioClip::fromFile(world.dataDir() / "song.mp3", fh::AudioFormat::Mp3, error);
  ASSERT_TRUE(clip) << error;
  auto* s = world.create("radio")->addComponent<AudioSource>();
  s->setClip(clip);
  s->play();
  world.runFor(1.0f);
  EXPECT_TRUE(s->isPlaying());
  world.runFor(0.1f);
  EXPECT_FALSE(s->isPlaying());
}

// The SDL_mixer backend on SDL's dummy driver: no sound card needed, real mixing threads.
class AudioDeviceTest : public testing::Test {
protected:
  void SetUp() override {
    // Must come before the backend is made, because SDL looks at this variable when it opens its
    // audio.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    world_ = std::make_unique<TestWorld>();
    // Replaces the backend the new world came with. If the check below fails, gtest skips the test
    // body but still runs TearDown.
    fh::Audio::instance().setBackend(fh::makeMixerAudioBackend());
    ASSERT_FALSE(fh::Audio::instance().usesNullBackend()) << "SDL audio (dummy driver) not available";
  }
  void TearDown() override {
    // The world goes first, while the dummy driver is still selected. Clearing the variable
    // afterwards keeps the setting from reaching later tests in the process.
    world_.reset();
    unsetenv("SDL_AUDIODRIVER");
  }
  // Held by pointer so that SetUp can build it after setting the environment, not together with
  // the fixture.
  std::unique_ptr<TestWorld> world_;
};

TEST_F(AudioDeviceTest, SourcesPlayPauseAndStop) {
  auto clip = fh::AudioClip::load("Audios/Test/blip");
  ASSERT_TRUE(clip);
  auto* s = world_->create("speaker")->addComponent<AudioSource>();
  s->setClip(clip);
  s->play();
  // The mixer plays in real time, so a 0.1 s clip could end between two checks on a slow machine.
  // Looping takes that chance away.
  s->setLoop(true);
  world_->step();
  EXPECT_TRUE(s->isPlaying());
  s->pause();
  EXPECT_TRUE(s->isPaused());
  s->unPause();
  EXPECT_TRUE(s->isPlaying());
  s->stop();
  EXPECT_FALSE(s->isPlaying());
  // Freed data is decoded again on the next play.
  clip->unloadAudioData();
  s->play();
  world_->step();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_TRUE(clip->isDataLoaded());
}

TEST_F(AudioDeviceTest, ChannelsGrowWithTheSourcesThatPlay) {
  auto clip = fh::AudioClip::load("Audios/Test/blip");
  std::vector<AudioSource*> sources;
  // 40 voices are well above the 8 channels SDL_mixer starts with, so the backend has to make room
  // for more. Looping keeps the early ones alive until all are counted.
  for (int i = 0; i < 40; ++i) {
    auto* s = world_->create("voice")->addComponent<AudioSource>();
    s->setClip(clip);
    s->play();
    s->setLoop(true);
    sources.push_back(s);
  }
  world_->step();
  for (auto* s : sources) EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(fh::Audio::instance().backend().activeVoices(), 40u);
}

TEST_F(AudioDeviceTest, MusicFilesDecodeOrFailWithoutACrash) {
  fh::test::writeFile(world_->dataDir() / "song.mp3", fh::test::makeSilentMp3(200));
  // Frame headers that pass the header check, with payload the decoder has to chew on.
  auto garbage = fh::test::makeSilentMp3(30);
  // Keeps the first 4 bytes of each 417-byte frame and overwrites the rest with a pattern that is
  // the same in every run. Bytes 417 to 420 stay, for example, while byte 421 becomes 421 * 131 +
  // 7 = 55158, which the cast cuts to 118.
  for (size_t i = 0; i < garbage.size(); ++i)
    if (i % 417 >= 4) garbage[i] = static_cast<uint8_t>(i * 131 + 7);
  fh::test::writeFile(world_->dataDir() / "garbage.mp3", garbage);
  fh::test::writeFile(world_->dataDir() / "text.mp3", std::vector<uint8_t>(4000, 'q'));
  std::map<std::string, std::string> result;
  std::map<std::string, std::shared_ptr<fh::AudioClip>> clips;
  // The callbacks run in the steps below, after this loop has ended, so name is captured by copy
  // while the maps are captured by reference.
  for (const char* name : {"song.mp3", "garbage.mp3", "text.mp3"})
    fh::Audio::instance().requestMusicFile(world_->dataDir() / name, fh::AudioFormat::Mp3,
                                           [&, name](std::shared_ptr<fh::AudioClip> clip, const std::string& error) {
                                             result[name] = error;
                                             clips[name] = clip;
                                           });
  world_->step(2);
  // Every request must have answered. This comes before the lookups because operator[] would
  // quietly add an empty entry for a missing name.
  ASSERT_EQ(result.size(), 3u);
  EXPECT_FALSE(clips["text.mp3"]);
  EXPECT_FALSE(result["text.mp3"].empty());
  for (const char* name : {"song.mp3", "garbage.mp3"}) {
    if (!clips[name]) continue;  // the decoder refused it: fine, as long as it said why
    auto* s = world_->create("radio")->addComponent<AudioSource>();
    s->setClip(clips[name]);
    s->play();
    world_->step(3);
  }
  // The loop above passes over a clip that failed to load, so this line is what makes song.mp3 a
  // required success.
  ASSERT_TRUE(clips["song.mp3"]) << result["song.mp3"];
}

}  // namespace
