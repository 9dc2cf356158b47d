/*
 * Runs the audio service through its life in a simulated world: making it, playing effects and
 * music, loading downloaded songs, handling missing clips and restoring volumes after a restart.
 * The first getAudioScript call makes the service and copies the switches, so a test that wants
 * other switches sets them before that call. Time passes only through the world's step and runFor,
 * which is how a test brings a clip to its end or lets a pending load answer. Results are read
 * from the players themselves, the world's log and the toasts caught by the fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioTestFiles.h"
#include "engine/core/resources.h"
#include "engine/store/KeyValueStore.h"
#include "game/common/AudioScript.h"
#include "game/data/UserData.h"
#include "support/harness.h"

namespace {

using fh::test::TestWorld;

// Short enough that running 0.2 s outlasts one play, yet long enough that a clip just started is
// still playing after a single step.
const std::string kClip = "Audios/Test/blip";  // 0.1 s

// A fresh world and service; the hooks are unbound again afterwards.
class AudioScriptTest : public testing::Test {
protected:
  // The hook captures the fixture, so it must not stay bound once the fixture is gone; TearDown
  // unbinds it.
  void SetUp() override {
    AudioScript::toastHook = [this](const std::string& t) { toasts.push_back(t); };
  }
  // The hooks and the profile are static and would carry over into the next test. A profile left
  // with sound switched off, for instance, would make the next service start silent.
  void TearDown() override {
    AudioScript::toastHook = nullptr;
    AudioScript::setSwitchSource(nullptr, nullptr);
    UserData::resetInstance();
  }
  // Counts the busy players in the pool; the pool's size alone does not tell, since finished
  // players stay in it for reuse.
  size_t playing(AudioScript* a) {
    size_t n = 0;
    for (auto& p : a->m_soundPlayer) n += p->isPlaying() ? 1 : 0;
    return n;
  }
  // Members are destroyed in reverse order, so toasts goes before world. A toast sent while the
  // world shuts down would reach a dead vector if the hook were still bound.
  TestWorld world;
  std::vector<std::string> toasts;
};

TEST_F(AudioScriptTest, TheServiceLivesOnAPersistentAudioObject) {
  AudioScript* a = AudioScript::getAudioScript();
  ASSERT_TRUE(a);
  EXPECT_EQ(AudioScript::getInstance(), a);
  EXPECT_EQ(AudioScript::getAudioScript(), a);
  ASSERT_TRUE(AudioScript::s_audioObj);
  EXPECT_EQ(AudioScript::s_audioObj->name(), "Audio");
  EXPECT_TRUE(AudioScript::s_audioObj->persistent());

  auto* music = a->m_musicPlayer.get();
  ASSERT_TRUE(music);
  EXPECT_EQ(music->gameObject().name(), "musicPlayer");
  EXPECT_TRUE(music->loop());
  // The pool starts with a single effect player and grows on demand.
  ASSERT_EQ(a->m_soundPlayer.size(), 1u);
  auto* sound = a->m_soundPlayer[0].get();
  EXPECT_EQ(sound->gameObject().name(), "soundPlayer");
  EXPECT_FALSE(sound->loop());
  // Both kinds of player start from the same settings; they differ only in name and in looping.
  for (fh::AudioSource* p : {music, sound}) {
    EXPECT_FALSE(p->mute());
    EXPECT_FLOAT_EQ(p->pitch(), 1.0f);
    EXPECT_FALSE(p->playOnStart);
    EXPECT_FLOAT_EQ(p->volume(), 1.0f);
    EXPECT_FALSE(p->isPlaying());
  }
  EXPECT_TRUE(a->isOpenMusic);
  EXPECT_TRUE(a->isOpenSound);

  // Clearing the scene as a scene change would must leave the service in place. The same pointer
  // afterwards shows that it survived and was not made anew.
  world.scene().clearNonPersistent();
  world.step();
  EXPECT_EQ(AudioScript::getAudioScript(), a);
  EXPECT_EQ(world.scene().root().findChild("Audio/musicPlayer"), &music->gameObject());
}

// The profile is changed before the first getAudioScript call, because that call makes the copy.
// The second change comes after it and must have no effect on the service.
TEST_F(AudioScriptTest, SwitchesAreCopiedFromTheProfileWhenMade) {
  UserData::getInstance()->isOpenSound = false;
  AudioScript* a = AudioScript::getAudioScript();
  EXPECT_FALSE(a->isOpenSound);
  EXPECT_TRUE(a->isOpenMusic);
  // Copied once: later profile changes are the settings screen's to pass on.
  UserData::getInstance()->isOpenMusic = false;
  EXPECT_TRUE(AudioScript::getAudioScript()->isOpenMusic);
}

TEST_F(AudioScriptTest, ABoundSwitchSourceTakesThePlaceOfTheProfile) {
  // The first function answers for sound, the second for music. Sound is on here but off in the
  // profile, so the result shows which of the two was asked.
  AudioScript::setSwitchSource([] { return true; }, [] { return false; });
  UserData::getInstance()->isOpenSound = false;
  AudioScript* a = AudioScript::getAudioScript();
  EXPECT_TRUE(a->isOpenSound);
  EXPECT_FALSE(a->isOpenMusic);
}

TEST_F(AudioScriptTest, ThePoolGrowsForEffectsInTheSameFrameAndReusesTheFirst) {
  AudioScript* a = AudioScript::getAudioScript();
  // No frame passes between the calls. The first takes the idle starting player, and the next two
  // find every player busy and add one each, so the pool goes from one to three.
  for (int i = 0; i < 3; ++i) a->playSound(kClip);
  ASSERT_EQ(a->m_soundPlayer.size(), 3u);
  EXPECT_EQ(playing(a), 3u);
  world.step();
  EXPECT_EQ(playing(a), 3u);

  world.runFor(0.2f);  // all three are done
  EXPECT_EQ(playing(a), 0u);
  // Free players are looked for from the front, so the next effect must land on index 0 and the
  // pool must stay at three.
  fh::AudioSource* first = a->m_soundPlayer[0].get();
  a->playSound(kClip);
  EXPECT_EQ(a->m_soundPlayer.size(), 3u);
  EXPECT_TRUE(first->isPlaying());
  EXPECT_FALSE(a->m_soundPlayer[1]->isPlaying());

  // Busy players are skipped in order: the second free one is taken next.
  a->playSound(kClip);
  EXPECT_TRUE(a->m_soundPlayer[1]->isPlaying());
  EXPECT_EQ(a->m_soundPlayer.size(), 3u);
  EXPECT_EQ(a->s_audioObj->childCount(), 4u);  // the music player and three effect players
}

TEST_F(AudioScriptTest, SwitchedOffEffectsNeitherLoadNorGrow) {
  AudioScript* a = AudioScript::getAudioScript();
  a->isOpenSound = false;
  // Cleared after the service is made, so that only lines from the calls below can show up.
  world.log().clear();
  for (int i = 0; i < 3; ++i) {
    a->playSound(kClip);
    // A path that can't be found would log and toast if it were looked up, so the silence checked
    // below shows that the switch is tested before the lookup.
    a->playSound("Audios/Test/nothing_here");
  }
  a->playSound_btn();
  EXPECT_EQ(a->m_soundPlayer.size(), 1u);
  EXPECT_EQ(playing(a), 0u);
  EXPECT_TRUE(world.log().lines().empty()) << testing::PrintToString(world.log().lines());  // not even a lookup
  EXPECT_TRUE(toasts.empty());
}

TEST_F(AudioScriptTest, SoundVolumeReachesPlayersAlreadyPlaying) {
  AudioScript* a = AudioScript::getAudioScript();
  a->playSound(kClip);
  a->playSound(kClip);
  // Without looping, the clips could end before the third effect, which would then reuse a player
  // instead of adding one.
  for (auto& p : a->m_soundPlayer) p->setLoop(true);  // keep them busy
  world.step();
  a->setSoundVolume(0.3f);
  EXPECT_FLOAT_EQ(a->getSoundVolume(), 0.3f);
  for (auto& p : a->m_soundPlayer) {
    EXPECT_TRUE(p->isPlaying());
    EXPECT_FLOAT_EQ(p->volume(), 0.3f);
  }
  a->playSound(kClip);  // a new player starts at the new volume
  ASSERT_EQ(a->m_soundPlayer.size(), 3u);
  EXPECT_FLOAT_EQ(a->m_soundPlayer[2]->volume(), 0.3f);
  // Effects and music have separate volumes; changing one leaves the other at its default.
  EXPECT_FLOAT_EQ(a->m_musicPlayer->volume(), 1.0f);

  a->stopSound();
  EXPECT_EQ(playing(a), 0u);
}

TEST_F(AudioScriptTest, AMissingClipLogsAndToastsItsPath) {
  AudioScript* a = AudioScript::getAudioScript();
  // Both cases use the same missing path. The second still expects its own message, so reporting
  // an effect once does not silence the report for music.
  const struct {
    const char* prefix;
    std::function<void()> call;
  } cases[] = {
      {"加载音效失败:", [a] { a->playSound("Audios/Test/nothing_here"); }},
      {"加载音乐失败:", [a] { a->playMusic("Audios/Test/nothing_here", true); }},
  };
  for (auto& c : cases) {
    toasts.clear();
    world.log().clear();
    c.call();
    c.call();  // asked again: said once, not at every play
    const std::string text = std::string(c.prefix) + "Audios/Test/nothing_here";
    EXPECT_EQ(world.log().count(text), 1u) << testing::PrintToString(world.log().lines());
    EXPECT_EQ(toasts, std::vector<std::string>{text});
  }
  EXPECT_FALSE(a->m_musicPlayer->isPlaying());
  EXPECT_EQ(playing(a), 0u);

  // Without a bound toast the line is still logged.
  AudioScript::toastHook = nullptr;
  world.log().clear();
  // This needs a path not yet asked for: nothing_here has already been reported above and would
  // log nothing now.
  a->playSound("Audios/Test/broken");
  EXPECT_TRUE(world.log().contains("加载音效失败:Audios/Test/broken"));
}

TEST_F(AudioScriptTest, MusicPlaysLoopedAtTheMusicVolume) {
  AudioScript* a = AudioScript::getAudioScript();
  a->setMusicVolume(0.7f);
  // The player was created looping, so the false here must override that setting.
  a->playMusic(kClip, false);
  auto* music = a->m_musicPlayer.get();
  EXPECT_TRUE(music->isPlaying());
  EXPECT_FALSE(music->loop());
  EXPECT_FLOAT_EQ(music->volume(), 0.7f);
  world.runFor(0.2f);
  EXPECT_FALSE(music->isPlaying());

  a->playMusic(kClip, true);
  // Five lengths of the clip, so still playing means it loops.
  world.runFor(0.5f);
  EXPECT_TRUE(music->isPlaying());

  a->pauseMusic();
  EXPECT_FALSE(music->isPlaying());
  a->resumeMusic();
  EXPECT_TRUE(music->isPlaying());

  // Switching music off leaves what plays alone; it only refuses new music.
  a->isOpenMusic = false;
  world.step();
  EXPECT_TRUE(music->isPlaying());
  // A missing path again serves as a probe: looking it up would raise a toast, and the music
  // already playing must not be cut off.
  a->playMusic("Audios/Test/nothing_here", true);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_TRUE(toasts.empty());
}

TEST_F(AudioScriptTest, StopMusicFreesTheClipOnlyWhenItPlayed) {
  AudioScript* a = AudioScript::getAudioScript();
  a->playMusic(kClip, true);
  // Kept so that the clip's data can still be checked after the player has stopped.
  auto clip = a->m_musicPlayer->clip();
  ASSERT_TRUE(clip);
  a->pauseMusic();
  a->stopMusic();  // paused is not playing: nothing happens
  EXPECT_TRUE(clip->isDataLoaded());
  // Only from the playing state does stopMusic release the data, so the music is resumed first.
  a->resumeMusic();
  a->stopMusic();
  EXPECT_FALSE(a->m_musicPlayer->isPlaying());
  EXPECT_FALSE(clip->isDataLoaded());
  a->stopMusic();  // stopped already
  EXPECT_FALSE(clip->isDataLoaded());

  a->playMusic(kClip, true);  // plays again, its data back
  world.step();
  EXPECT_TRUE(a->m_musicPlayer->isPlaying());
  EXPECT_TRUE(clip->isDataLoaded());
}

TEST_F(AudioScriptTest, AMissingDownloadedFileOnlyLogs) {
  AudioScript* a = AudioScript::getAudioScript();
  // Music is started first to show that a failed request still stops what was playing.
  a->playMusic(kClip, true);
  const std::string path = (world.dataDir() / "down" / "song.mp3").string();
  bool called = false;
  world.log().clear();
  a->playMusicByDownFile(path, true, [&] { called = true; });
  world.step(3);
  // The exact list pins both the order and the absence of further lines.
  EXPECT_EQ(world.log().lines(),
            (std::vector<std::string>{"AudioScript.playMusicByDownFile:" + path, "File not Exists:" + path}));
  EXPECT_TRUE(toasts.empty());
  EXPECT_FALSE(called);
  EXPECT_FALSE(a->m_musicPlayer->isPlaying());  // what played before was stopped
  // The missing file is noticed before any load is requested, so nothing is left waiting.
  EXPECT_EQ(fh::Audio::instance().pendingRequests(), 0u);
}

TEST_F(AudioScriptTest, ABrokenDownloadedFileLogsAndPlaysNothing) {
  AudioScript* a = AudioScript::getAudioScript();
  const auto file = world.dataDir() / "broken.mp3";
  // The file exists, so the check for a missing file passes and the failure comes from loading:
  // 3000 equal bytes hold no playable audio.
  fh::test::writeFile(file, std::vector<uint8_t>(3000, 0x42));
  bool called = false;
  a->playMusicByDownFile(file.string(), true, [&] { called = true; });
  world.step(3);
  EXPECT_EQ(world.log().count("LoadAudio error:"), 1u);
  EXPECT_TRUE(world.log().contains(file.string())) << testing::PrintToString(world.log().lines());
  EXPECT_FALSE(called);
  EXPECT_FALSE(a->m_musicPlayer->isPlaying());
  EXPECT_TRUE(toasts.empty());
}

TEST_F(AudioScriptTest, ADownloadedFilePlaysInALaterFrameThenCallsBack) {
  AudioScript* a = AudioScript::getAudioScript();
  a->setMusicVolume(0.4f);
  const auto file = world.dataDir() / "song.mp3";
  fh::test::writeFile(file, fh::test::makeSilentMp3(20));  // 0.52 s
  int called = 0;
  a->playMusicByDownFile(file.string(), true, [&] { ++called; });
  // Even for a local file the call only asks for the load; the clip starts in a later frame.
  EXPECT_FALSE(a->m_musicPlayer->isPlaying());
  world.step();  // asked outside a frame: the next frame answers
  EXPECT_EQ(called, 1);
  auto* music = a->m_musicPlayer.get();
  EXPECT_TRUE(music->isPlaying());
  EXPECT_TRUE(music->loop());
  EXPECT_FLOAT_EQ(music->volume(), 0.4f);
  EXPECT_EQ(music->clip()->file(), file);
  // About four times the song's length. The callback tells of the start and must not come again
  // when the song loops.
  world.runFor(2.0f);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(called, 1);

  // With music off nothing is asked for, and no callback comes.
  a->isOpenMusic = false;
  world.log().clear();
  a->playMusicByDownFile(file.string(), true, [&] { ++called; });
  world.step(2);
  // Even the line logged at the start of a request is absent, so the switch is checked first.
  // Unlike a missing file, this refusal leaves the current music playing.
  EXPECT_TRUE(world.log().lines().empty());
  EXPECT_EQ(called, 1);
  a->playMusicByAssets(file.string(), true);  // does nothing
  EXPECT_TRUE(music->isPlaying());
}

TEST_F(AudioScriptTest, VolumesPersistThroughTheStore) {
  AudioScript* a = AudioScript::getAudioScript();
  a->setMusicVolume(0.25f);
  a->setSoundVolume(0.5f);

  // A second store on the same directory sees the values at once, so the setters write them out
  // without a separate save. The default of -1 is no volume, so a missing key can't pass.
  fh::KeyValueStore other(world.dataDir());
  EXPECT_FLOAT_EQ(other.getFloat("MusicVolume", -1), 0.25f);
  EXPECT_FLOAT_EQ(other.getFloat("SoundVolume", -1), 0.5f);

  // A later run: the service is made again and starts from the stored volumes.
  fh::GameObject::destroy(AudioScript::s_audioObj);
  world.step();
  EXPECT_FALSE(AudioScript::s_audioScript);
  // Drops the shared store so that the new service has to read the volumes from the files, as a
  // fresh start of the game would.
  fh::KeyValueStore::resetShared();
  AudioScript* again = AudioScript::getAudioScript();
  ASSERT_NE(again, nullptr);
  EXPECT_FLOAT_EQ(again->getMusicVolume(), 0.25f);
  EXPECT_FLOAT_EQ(again->getSoundVolume(), 0.5f);
  EXPECT_FLOAT_EQ(again->m_musicPlayer->volume(), 0.25f);
  EXPECT_FLOAT_EQ(again->m_soundPlayer[0]->volume(), 0.5f);
}

TEST_F(AudioScriptTest, TheGameSoundsPlayWhenTheBuildMadeThem) {
  // The sounds come from a build step, so their absence is reported as such before the playback
  // checks can fail for a less obvious reason.
  ASSERT_TRUE(fh::resources().find("Audios/btn", {".wav"})) << "generated sounds not built";
  AudioScript* a = AudioScript::getAudioScript();
  a->playSound_btn();
  a->playMusic("Audios/bgm/main_bgm", true);
  EXPECT_TRUE(a->m_soundPlayer[0]->isPlaying());
  EXPECT_TRUE(a->m_musicPlayer->isPlaying());
  EXPECT_GE(a->m_musicPlayer->clip()->length(), 30.0f);
  EXPECT_TRUE(toasts.empty());
}

}  // namespace
