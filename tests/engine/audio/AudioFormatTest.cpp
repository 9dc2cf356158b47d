/*
 * Builds small sound files in memory with the makers from AudioTestFiles.h and checks what the
 * WAV, Ogg and MP3 parsers read out of them. A parser takes the bytes and an error string and
 * returns a result that tests as false on failure, so the tests compare either the facts or the
 * reason. The AudioClip tests go one level up, through resource paths and files on disk, where the
 * same facts must come out and the sample data can be freed and loaded again.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioFormat.h"
#include "engine/audio/AudioTestFiles.h"
#include "support/harness.h"

namespace {

using fh::test::WavSpec;

// One row of the WAV table: the recipe for makeWav next to the facts the parser must find. The
// rows share their assertions, so `what` is printed to tell which one failed.
struct WavCase {
  const char* what;
  WavSpec spec;
  float seconds;
  int rate;
  int channels;
};

TEST(AudioFormatTest, WavLengthComesFromTheHeader) {
  // The inner braces follow WavSpec's field order: rate, channels, bits, frames, encoding, odd
  // chunk, declared frames. The length is frames over rate, so 22050 frames at 44100 Hz give 0.5 s
  // in stereo too. The cut-short row holds 400 frames while its header claims 8000; it must give
  // 400 / 8000 = 0.05 s, not 1 s.
  const WavCase cases[] = {
      {"8 kHz mono 8-bit", {8000, 1, 8, 800}, 0.1f, 8000, 1},
      {"44.1 kHz stereo 16-bit", {44100, 2, 16, 22050}, 0.5f, 44100, 2},
      {"48 kHz mono float", {48000, 1, 32, 4800, 3}, 0.1f, 48000, 1},
      {"odd-sized chunk before the data", {22050, 1, 16, 22050, 1, true}, 1.0f, 22050, 1},
      {"data cut short counts what is there", {8000, 1, 16, 400, 1, false, 8000}, 0.05f, 8000, 1},
      {"no samples at all", {8000, 1, 16, 0}, 0.0f, 8000, 1},
  };
  for (const WavCase& c : cases) {
    std::string error;
    auto info = fh::parseWav(fh::test::makeWav(c.spec), error);
    // Leaves the test on failure, because the lines below dereference info.
    ASSERT_TRUE(info) << c.what << ": " << error;
    EXPECT_NEAR(info->length, c.seconds, 1e-5f) << c.what;
    EXPECT_EQ(info->frequency, c.rate) << c.what;
    EXPECT_EQ(info->channels, c.channels) << c.what;
  }
}

TEST(AudioFormatTest, BrokenWavsSayWhatIsWrong) {
  // The expected message prints the encoding in decimal: 0x55 is 85.
  auto compressed = fh::test::makeWav({8000, 1, 16, 100, 0x55});
  auto noData = fh::test::makeWav({});
  // 12 bytes of RIFF header and 24 of fmt chunk make 36, so the cut falls exactly where the data
  // chunk would begin.
  noData.resize(36);  // header and fmt chunk only
  std::vector<uint8_t> dataFirst = {'R', 'I', 'F', 'F', 12, 0, 0, 0, 'W', 'A', 'V', 'E', 'd', 'a', 't', 'a', 0, 0, 0, 0};
  const struct {
    std::vector<uint8_t> bytes;
    const char* expected;
  } cases[] = {
      {{}, "not a RIFF/WAVE file"},
      {{'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0}, "not a RIFF/WAVE file"},
      {compressed, "unsupported sample encoding 85"},
      {noData, "no data chunk"},
      {dataFirst, "data chunk before the fmt chunk"},
  };
  for (auto& c : cases) {
    std::string error;
    EXPECT_FALSE(fh::parseWav(c.bytes, error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

TEST(AudioFormatTest, OggLengthIsTheLastGranuleOverTheRate) {
  std::string error;
  // 11025 samples at 22050 Hz are 0.5 s.
  auto vorbis = fh::parseOgg(fh::test::makeOgg(false, 22050, 2, 11025), error);
  ASSERT_TRUE(vorbis) << error;
  EXPECT_FLOAT_EQ(vorbis->length, 0.5f);
  EXPECT_EQ(vorbis->channels, 2);

  // Opus counts 48 kHz samples and starts after its pre-skip.
  auto opus = fh::parseOgg(fh::test::makeOgg(true, 44100, 1, 48000 + 312, 312), error);
  // (48312 - 312) / 48000 is 1 s. Dividing by the header's 44100 instead would give about 1.09 s,
  // and keeping the pre-skip about 1.007 s.
  ASSERT_TRUE(opus) << error;
  EXPECT_FLOAT_EQ(opus->length, 1.0f);

  // A first page whose packet stops after the rate (0x22 0x56 is 22050, low byte first). No page
  // follows it, so there is no last granule to take a length from.
  auto headerOnly = fh::test::oggPage(0, 0, {1, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 1, 0x22, 0x56, 0, 0});
  EXPECT_FALSE(fh::parseOgg(headerOnly, error));
  EXPECT_NE(error.find("no audio pages"), std::string::npos) << error;
  EXPECT_FALSE(fh::parseOgg(fh::test::makeWav({}), error));
  EXPECT_NE(error.find("not an Ogg file"), std::string::npos) << error;
}

TEST(AudioFormatTest, Mp3LengthCountsItsFrames) {
  std::string error;
  // The tag puts 30 bytes, a 10-byte header and 20 of content, in front of the first frame. The
  // length must be the same with and without it.
  for (bool tag : {false, true}) {
    auto info = fh::parseMp3(fh::test::makeSilentMp3(38, tag), error);
    ASSERT_TRUE(info) << error;
    EXPECT_NEAR(info->length, 38 * 1152 / 44100.0f, 1e-5f);
    EXPECT_EQ(info->frequency, 44100);
    EXPECT_EQ(info->channels, 2);
  }
  // Junk in front of the first frame is skipped.
  auto junkFirst = fh::test::makeSilentMp3(10);
  junkFirst.insert(junkFirst.begin(), {'x', 'y', 'z'});
  auto info = fh::parseMp3(junkFirst, error);
  ASSERT_TRUE(info) << error;
  EXPECT_NEAR(info->length, 10 * 1152 / 44100.0f, 1e-5f);
}

TEST(AudioFormatTest, BrokenMp3sAreRefused) {
  std::vector<uint8_t> text(3000, 'a');
  // One sync pattern inside junk, not followed by another frame, is not audio.
  std::vector<uint8_t> loneSync(3000, 0x11);
  // The same four header bytes makeSilentMp3 writes for a 417-byte frame. The next header would be
  // due at 100 + 417 = 517, where the filler 0x11 stands.
  loneSync[100] = 0xFF;
  loneSync[101] = 0xFB;
  loneSync[102] = 0x90;
  loneSync[103] = 0x00;
  for (auto& bytes : {std::vector<uint8_t>{}, text, loneSync, fh::test::makeWav({})}) {
    std::string error;
    EXPECT_FALSE(fh::parseMp3(bytes, error));
    EXPECT_EQ(error, "no MPEG audio frames found");
  }
}

TEST(AudioClipTest, ResourcePathsLoadOnceAndFailWithTheirPath) {
  fh::test::TestWorld world;
  auto clip = fh::AudioClip::load("Audios/Test/blip");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name(), "Audios/Test/blip");
  EXPECT_EQ(clip->format(), fh::AudioFormat::Wav);
  EXPECT_FALSE(clip->streamed());
  EXPECT_FLOAT_EQ(clip->length(), 0.1f);
  EXPECT_EQ(fh::AudioClip::load("Audios/Test/blip"), clip);  // cached

  EXPECT_FALSE(fh::AudioClip::load("Audios/Test/none"));
  // The path must turn up in the log once, neither missing nor repeated.
  EXPECT_EQ(world.log().count("Audios/Test/none"), 1u);

  EXPECT_FALSE(fh::AudioClip::load("Audios/Test/broken"));
  EXPECT_TRUE(world.log().contains("broken audio clip Audios/Test/broken")) << testing::PrintToString(world.log().lines());
}

TEST(AudioClipTest, FreedDataIsWantedAgainOnTheNextLoad) {
  fh::test::TestWorld world;
  auto clip = fh::AudioClip::load("Audios/Test/blip");
  ASSERT_TRUE(clip);
  EXPECT_TRUE(clip->isDataLoaded());
  clip->unloadAudioData();
  EXPECT_FALSE(clip->isDataLoaded());
  EXPECT_FLOAT_EQ(clip->length(), 0.1f);  // the facts stay
  clip->loadAudioData();
  EXPECT_TRUE(clip->isDataLoaded());
}

// A clip's facts come from the first bytes of a WAV file; they must be those of the whole file,
// also where the data runs far past those bytes or a large chunk stands before it.
TEST(AudioClipTest, WavFactsFromTheHeadMatchTheWholeFile) {
  fh::test::TempDir dir;
  auto bigChunkFirst = fh::test::makeWav({22050, 1, 16, 22050});
  // Chunk tag, then the size with its low byte first: 0x000186A0 is 100000.
  std::vector<uint8_t> junk = {'j', 'u', 'n', 'k', 0xA0, 0x86, 0x01, 0};  // 100000 bytes
  junk.resize(8 + 100000, 0);
  // Offset 36 is the end of the fmt chunk, so the junk lands between it and the data chunk.
  bigChunkFirst.insert(bigChunkFirst.begin() + 36, junk.begin(), junk.end());
  // The cut-short row holds 80000 frames but declares 160000, so 10 s is right and 20 s would mean
  // the header was believed.
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    float seconds;
  } cases[] = {
      {"ten seconds of stereo", fh::test::makeWav({44100, 2, 16, 441000}), 10.0f},
      {"data cut short past the head", fh::test::makeWav({8000, 1, 16, 80000, 1, false, 160000}), 10.0f},
      {"a large chunk before the data", bigChunkFirst, 1.0f},
      {"a file shorter than the head", fh::test::makeWav({8000, 1, 16, 800}), 0.1f},
  };
  for (const auto& c : cases) {
    const auto file = dir.path() / "clip.wav";
    // The rows reuse one file name. writeFile truncates the file and closes it on return, so a
    // short row keeps no tail of a longer one before it.
    fh::test::writeFile(file, c.bytes);
    std::string error;
    // Parsing all the bytes gives the reference. The sample count must match it exactly, while the
    // length is compared within a tolerance.
    auto whole = fh::parseWav(c.bytes, error);
    ASSERT_TRUE(whole) << c.what << ": " << error;
    auto clip = fh::AudioClip::fromFile(file, fh::AudioFormat::Wav, error);
    ASSERT_TRUE(clip) << c.what << ": " << error;
    EXPECT_NEAR(clip->length(), c.seconds, 1e-4f) << c.what;
    EXPECT_EQ(clip->samples(), whole->samples) << c.what;
    EXPECT_EQ(clip->frequency(), whole->frequency) << c.what;
    EXPECT_EQ(clip->channels(), whole->channels) << c.what;
  }
  // A broken file still says what is wrong with it.
  fh::test::writeFile(dir.path() / "broken.wav", std::vector<uint8_t>(70000, 'z'));
  std::string error;
  EXPECT_FALSE(fh::AudioClip::fromFile(dir.path() / "broken.wav", fh::AudioFormat::Wav, error));
  EXPECT_NE(error.find("not a RIFF/WAVE file"), std::string::npos) << error;
}

TEST(AudioClipTest, FilesOutsideTheResourcesNameTheFile) {
  fh::test::TempDir dir;
  fh::test::writeFile(dir.path() / "song.mp3", fh::test::makeSilentMp3(40));
  fh::test::writeFile(dir.path() / "bad.mp3", std::vector<uint8_t>(500, 'z'));
  std::string error;
  auto song = fh::AudioClip::fromFile(dir.path() / "song.mp3", fh::AudioFormat::Mp3, error);
  ASSERT_TRUE(song) << error;
  EXPECT_TRUE(song->streamed());
  // An upper-case extension counts too, and the path need not exist.
  EXPECT_EQ(fh::AudioClip::formatOf("a/b.OGG"), fh::AudioFormat::Ogg);

  EXPECT_FALSE(fh::AudioClip::fromFile(dir.path() / "bad.mp3", fh::AudioFormat::Mp3, error));
  EXPECT_NE(error.find((dir.path() / "bad.mp3").string()), std::string::npos) << error;
  EXPECT_FALSE(fh::AudioClip::fromFile(dir.path() / "gone.mp3", fh::AudioFormat::Mp3, error));
  EXPECT_NE(error.find("no such file"), std::string::npos) << error;
}

}  // namespace
