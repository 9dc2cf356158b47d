// The synthesizer (tools/sfx) and the sound set it generates at build time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Recipe.h"
#include "Synth.h"
#include "Wav.h"

namespace {

using fh::sfx::Buffer;
using fh::sfx::RecipeError;
using nlohmann::json;

// An independent WAV reader, so a fault in the writer cannot hide behind the same assumption.
struct WavFile {
  std::string error;  // empty when the file parsed
  std::uint32_t riffSize = 0;
  int format = 0, channels = 0, sampleRate = 0, byteRate = 0, blockAlign = 0, bits = 0;
  std::vector<std::int16_t> samples;  // interleaved

  // Frames are counted from the samples actually decoded, not from a size in the header. The guard
  // covers a default or failed WavFile, whose channel count is still 0.
  std::size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
  double seconds() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0; }
};

// Reads a little-endian number of up to four bytes, so 44 AC 00 00 (hex) gives 0xAC44, or 44100.
// There is no bounds check: the caller must know that at + bytes lies inside b.
std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
  return v;
}

// Walks the chunk list instead of assuming a fixed 44-byte header, so extra chunks are skipped. It
// stops at the first fault with error set and the fields read so far left in place, which is why
// callers check error before using the rest.
WavFile parseWav(const std::vector<std::uint8_t>& b) {
  WavFile w;
  // Reads four bytes unchecked. The size test on the next line and the loop condition further down
  // are what keep it inside the file.
  auto tag = [&](std::size_t at, const char* t) { return std::equal(t, t + 4, b.begin() + at); };
  if (b.size() < 12 || !tag(0, "RIFF") || !tag(8, "WAVE")) {
    w.error = "not a RIFF/WAVE file";
    return w;
  }
  w.riffSize = le(b, 4, 4);
  // The RIFF size leaves out its own tag and size field, eight bytes in all: a 56-byte file must
  // say 48.
  if (w.riffSize != b.size() - 8) {
    w.error = "RIFF size " + std::to_string(w.riffSize) + " but file holds " + std::to_string(b.size() - 8);
    return w;
  }
  bool haveFmt = false, haveData = false;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::uint32_t size = le(b, at + 4, 4);
    const std::size_t body = at + 8;
    // Checked before a chunk's content is touched, so the reads below stay inside the file even
    // when the chunk size is nonsense.
    if (body + size > b.size()) {
      w.error = "chunk runs past the end of the file";
      return w;
    }
    if (tag(at, "fmt ")) {
      // The last field read below sits at offset 14 and is two bytes long, so 16 bytes are the
      // least that will do.
      if (size < 16) {
        w.error = "short fmt chunk";
        return w;
      }
      haveFmt = true;
      w.format = static_cast<int>(le(b, body, 2));
      w.channels = static_cast<int>(le(b, body + 2, 2));
      w.sampleRate = static_cast<int>(le(b, body + 4, 4));
      w.byteRate = static_cast<int>(le(b, body + 8, 4));
      w.blockAlign = static_cast<int>(le(b, body + 12, 2));
      w.bits = static_cast<int>(le(b, body + 14, 2));
    } else if (tag(at, "data")) {
      haveData = true;
      // Samples are taken as 16 bits whatever the fmt chunk says; the tests check bits themselves.
      // An odd last byte is dropped, and an empty chunk adds nothing.
      for (std::size_t i = 0; i + 1 < size; i += 2)
        w.samples.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(le(b, body + i, 2))));
    }
    // RIFF chunks are padded to an even length, and the padding is not part of the size: a 5-byte
    // body moves on by 6.
    at = body + size + (size & 1);
  }
  if (!haveFmt || !haveData) w.error = "missing fmt or data chunk";
  return w;
}

// A file that cannot be opened gives an empty vector, not an error. SetUp relies on this to report
// a missing sound, and the writer test to see that no temporary file stays behind.
std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The floor of 1e-9 turns silence into -180 dB instead of minus infinity. Half of full scale comes
// out near -6 dB.
double dbfs(double linear) { return 20.0 * std::log10(std::max(linear, 1e-9)); }

// Works in int, where the magnitude of -32768 fits, so that sample gives exactly 1.0. No samples
// give 0.
double peakOf(const std::vector<std::int16_t>& s) {
  int peak = 0;
  for (std::int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
  return peak / 32768.0;
}

// Longest run of consecutive samples (any channel) at or next to full scale: the mark of clipping.
int longestFullScaleRun(const WavFile& w) {
  int longest = 0;
  // Samples are interleaved, so each channel is followed by itself in steps of the channel count.
  // Otherwise a quiet right channel would break up a clipped run on the left.
  for (int c = 0; c < w.channels; ++c) {
    int run = 0;
    for (std::size_t i = c; i < w.samples.size(); i += w.channels) {
      // One quieter sample resets the run: 32767, 32700, 100, 32767 gives a longest run of 2.
      run = std::abs(static_cast<int>(w.samples[i])) >= 32700 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  return longest;
}

// The level over all channels together, on a scale where a constant half-scale signal gives 0.5.
// The range is cut at the end of the sound, and a range without frames gives 0 instead of dividing
// by zero.
double rmsOf(const WavFile& w, std::size_t firstFrame, std::size_t frames) {
  double sum = 0;
  std::size_t n = 0;
  for (std::size_t f = firstFrame; f < firstFrame + frames && f < w.frames(); ++f)
    for (int c = 0; c < w.channels; ++c, ++n) {
      const double v = w.samples[f * w.channels + c] / 32768.0;
      sum += v * v;
    }
  return n ? std::sqrt(sum / n) : 0;
}

// ---------------------------------------------------------------------------------------------
// The generated sound set

enum class Kind { Effect, Loop, Music };

// The resource is the path below the generated folder without ".wav". The kind picks the limits
// for channels, length and peak.
struct Expected {
  const char* resource;
  Kind kind;
};

// Every sound the game plays by resource path, plus the turning road's grinding loop.
const Expected kSounds[] = {
    {"Audios/btn", Kind::Effect},          {"Audios/click_main_tab", Kind::Effect},
    {"Audios/clickBattle", Kind::Effect},  {"Audios/battle_begin", Kind::Effect},
    {"Audios/changeMap", Kind::Effect},    {"Audios/changeHero", Kind::Effect},
    {"Audios/addPoint", Kind::Effect},     {"Audios/heroLayerClickTab", Kind::Effect},
    {"Audios/equip", Kind::Effect},        {"Audios/skillUpgrade", Kind::Effect},
    {"Audios/getGold", Kind::Effect},      {"Audios/getDiamond", Kind::Effect},
    {"Audios/getTalent", Kind::Effect},    {"Audios/getReward", Kind::Effect},
    {"Audios/hero1_atk", Kind::Effect},    {"Audios/hero2_atk", Kind::Effect},
    {"Audios/hero3_atk1", Kind::Effect},   {"Audios/hero3_atk2", Kind::Effect},
    {"Audios/hero4_atk", Kind::Effect},    {"Audios/hero4_skill", Kind::Effect},
    {"Audios/footStep", Kind::Effect},     {"Audios/resume_hp", Kind::Effect},
    {"Audios/openDoor", Kind::Effect},     {"Audios/bomb", Kind::Effect},
    {"Audios/stone", Kind::Effect},        {"Audios/moveRoad", Kind::Loop},
    {"Audios/bgm/main_bgm", Kind::Music},
};

// GoogleTest finds this by argument type and uses it to show the parameter in its messages, so a
// failure names the sound.
void PrintTo(const Expected& e, std::ostream* os) { *os << e.resource; }

// Every test gets its own fixture, so the file is read and parsed anew each time and no state
// passes between tests.
class GeneratedSound : public ::testing::TestWithParam<Expected> {
 protected:
  // A failed ASSERT here makes GoogleTest skip the test body, so the tests below can use wav
  // without looking at error again.
  void SetUp() override {
    const std::string path = std::string(FH_BINARY_DIR) + "/generated/" + GetParam().resource + ".wav";
    const std::vector<std::uint8_t> bytes = readFile(path);
    ASSERT_FALSE(bytes.empty()) << path << " is missing (built by the fh_sounds target)";
    wav = parseWav(bytes);
    ASSERT_EQ(wav.error, "") << path;
  }
  WavFile wav;
};

// Format 1 is uncompressed PCM. Only music may be stereo.
TEST_P(GeneratedSound, IsMonoOrStereo16BitPcm) {
  EXPECT_EQ(wav.format, 1);
  EXPECT_EQ(wav.bits, 16);
  EXPECT_EQ(wav.sampleRate, 44100);
  if (GetParam().kind == Kind::Music) {
    EXPECT_TRUE(wav.channels == 1 || wav.channels == 2) << wav.channels;
  } else {
    EXPECT_EQ(wav.channels, 1);
  }
  // Both derived header fields must agree with the basic ones: mono gives 2 and 88200, stereo 4
  // and 176400.
  EXPECT_EQ(wav.blockAlign, wav.channels * 2);
  EXPECT_EQ(wav.byteRate, wav.sampleRate * wav.blockAlign);
  EXPECT_EQ(wav.samples.size() % wav.channels, 0u);
}

// The length comes from the decoded samples, so a header cannot claim more than is there. At 44100
// Hz the shortest effect allowed is 1323 frames.
TEST_P(GeneratedSound, HasASensibleLength) {
  switch (GetParam().kind) {
    case Kind::Effect:
      EXPECT_GE(wav.seconds(), 0.03);
      EXPECT_LE(wav.seconds(), 3.0);
      break;
    case Kind::Loop:
      EXPECT_GE(wav.seconds(), 0.5);
      EXPECT_LE(wav.seconds(), 10.0);
      break;
    case Kind::Music:
      EXPECT_GE(wav.seconds(), 30.0);
      EXPECT_LE(wav.seconds(), 240.0);
      break;
  }
}

TEST_P(GeneratedSound, IsAudibleAndDoesNotClip) {
  const double peak = dbfs(peakOf(wav.samples));
  EXPECT_GT(peak, -20.0);
  EXPECT_LT(peak, -0.5);
  // Music sits under the effects.
  if (GetParam().kind == Kind::Music) {
    EXPECT_LT(peak, -4.0);
  }
  EXPECT_LT(longestFullScaleRun(wav), 3);
}

// 330 is about one percent of full scale, or -40 dB. Loops and music are held to it as well, so
// the jump from last to first sample stays small.
TEST_P(GeneratedSound, StartsAndEndsAtSilence) {
  const std::size_t frames = wav.frames();
  // Must be fatal: without frames, frames - 1 below would wrap round to a huge index.
  ASSERT_GT(frames, 0u);
  for (int c = 0; c < wav.channels; ++c) {
    EXPECT_LT(std::abs(wav.samples[c]), 330) << "channel " << c << " starts with a click";
    EXPECT_LT(std::abs(wav.samples[(frames - 1) * wav.channels + c]), 330) << "channel " << c << " ends with a click";
  }
}

// Test names may hold only letters, digits and underscores, so "Audios/bgm/main_bgm" becomes
// "bgm_main_bgm". Every entry of kSounds has to start with "Audios/", since seven characters are
// dropped unseen.
INSTANTIATE_TEST_SUITE_P(Audios, GeneratedSound, ::testing::ValuesIn(kSounds), [](const auto& info) {
  std::string name = info.param.resource + 7;  // drop "Audios/"
  std::replace(name.begin(), name.end(), '/', '_');
  return name;
});

// A loop that does not fold its tails back starts with a fade-up: a level dip at every seam.
TEST(GeneratedLoop, RoadGrindKeepsItsLevelAcrossTheSeam) {
  // This test does not use the fixture, so it checks the parse itself. A missing file arrives as
  // an empty vector and fails as "not a RIFF/WAVE file".
  const WavFile w = parseWav(readFile(std::string(FH_BINARY_DIR) + "/generated/Audios/moveRoad.wav"));
  ASSERT_EQ(w.error, "");
  const std::size_t span = w.sampleRate / 20;  // 50 ms on each side, past the short seam fades
  // Skips the first 220 frames (5 ms) and then measures 2205.
  const double head = dbfs(rmsOf(w, w.sampleRate / 200, span));
  // The mirror image: the window ends 220 frames before the end of the file.
  const double tail = dbfs(rmsOf(w, w.frames() - span - w.sampleRate / 200, span));
  const double body = dbfs(rmsOf(w, 0, w.frames()));
  // 6 dB is about a factor of two in level, enough room for the unevenness of a grinding noise but
  // not for a fade.
  EXPECT_NEAR(head, body, 6.0);
  EXPECT_NEAR(tail, body, 6.0);
}

// ---------------------------------------------------------------------------------------------
// WAV writer

TEST(SfxWav, HeaderSizesMatchTheData) {
  Buffer b;
  b.channels = 2;
  // Six samples on two channels make three frames. With a scale of 32767, 0.5 becomes 16383.5 and
  // rounds to 16384, while 2.0 lies out of range to exercise the clamp.
  b.samples = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 2.0f};
  const std::vector<std::uint8_t> bytes = fh::sfx::encodeWav(b);
  // 44 bytes are the RIFF header (12), the fmt chunk (24) and the data chunk's own header (8). Six
  // samples of two bytes follow.
  ASSERT_EQ(bytes.size(), 44u + 12u);
  const WavFile w = parseWav(bytes);
  ASSERT_EQ(w.error, "");
  EXPECT_EQ(w.format, 1);
  EXPECT_EQ(w.channels, 2);
  EXPECT_EQ(w.sampleRate, 44100);
  EXPECT_EQ(w.byteRate, 44100 * 4);
  EXPECT_EQ(w.blockAlign, 4);
  EXPECT_EQ(w.bits, 16);
  EXPECT_EQ(w.frames(), 3u);
  // Rounded, and clamped instead of wrapping round.
  EXPECT_EQ(w.samples, (std::vector<std::int16_t>{0, 16384, -16384, 32767, -32767, 32767}));
}

// The second sound is shorter on purpose: were the old file overwritten in place, its leftover
// bytes would make the RIFF size disagree with the file.
TEST(SfxWav, WriteReplacesTheFileAndCreatesFolders) {
  const std::string dir = ::testing::TempDir() + "sfx_wav_test";
  const std::string path = dir + "/sub/out.wav";
  // A file from an earlier run may or may not be there, so the result is ignored.
  std::remove(path.c_str());
  Buffer b;
  b.samples.assign(100, 0.25f);
  fh::sfx::writeWav(path, b);
  b.samples.assign(10, 0.25f);
  fh::sfx::writeWav(path, b);
  const WavFile w = parseWav(readFile(path));
  ASSERT_EQ(w.error, "");
  EXPECT_EQ(w.frames(), 10u);
  EXPECT_TRUE(readFile(path + ".tmp").empty());
}

// ---------------------------------------------------------------------------------------------
// Synthesis

Buffer renderJson(const char* text) { return fh::sfx::render(fh::sfx::parseRecipe(json::parse(text))); }

TEST(SfxRender, NormalisesToTheTargetPeakAndFadesBothEnds) {
  // Gain 3 drives the square wave past full scale before normalising, and with no attack or
  // release it would start and stop at full level. The quiet peak and the zero ends must therefore
  // come from the final steps.
  const Buffer b = renderJson(R"({"peak_db": -6, "fade_in": 0.01, "fade_out": 0.01,
      "layers": [{"wave": "square", "freq": 300, "duration": 0.2, "gain": 3,
                  "env": {"a": 0, "d": 0, "s": 1, "r": 0}}]})");
  float peak = 0;
  for (float s : b.samples) peak = std::max(peak, std::abs(s));
  EXPECT_NEAR(dbfs(peak), -6.0, 0.01);
  EXPECT_EQ(b.samples.front(), 0.0f);
  EXPECT_EQ(b.samples.back(), 0.0f);
  // 0.2 s at 44100 Hz; a release of 0 adds nothing.
  EXPECT_EQ(b.frames(), 8820u);
}

// A sine changes sign twice a cycle, so 441 Hz over 0.8 s gives about 706 crossings.
TEST(SfxRender, SineHasTheRequestedPitch) {
  const Buffer b = renderJson(R"({"layers": [{"wave": "sine", "freq": 441, "duration": 1,
      "env": {"a": 0.01, "d": 0, "s": 1, "r": 0.01}}]})");
  int crossings = 0;  // over 0.1 .. 0.9 s, clear of the envelope and the fades
  for (std::size_t i = 4411; i < 39690; ++i)
    if ((b.samples[i - 1] < 0) != (b.samples[i] < 0)) ++crossings;
  EXPECT_NEAR(crossings, 2 * 441 * 0.8, 2);
}

// Counts sign changes in three windows of 0.1 s. The middle one tells an exponential sweep from a
// straight one: about 86 crossings against 106.
TEST(SfxRender, PitchSweepReachesItsEndFrequency) {
  const Buffer b = renderJson(R"({"layers": [{"wave": "sine", "freq": [200, 800], "duration": 1,
      "env": {"a": 0.01, "d": 0, "s": 1, "r": 0}}]})");
  auto crossingsIn = [&](double from, double to) {
    int n = 0;
    // Starts one sample late because each step looks back at i - 1, which must not fall below 0.
    for (auto i = static_cast<std::size_t>(from * 44100) + 1; i < static_cast<std::size_t>(to * 44100); ++i)
      if ((b.samples[i - 1] < 0) != (b.samples[i] < 0)) ++n;
    return n;
  };
  // Exponential sweep f(t) = 200 * 4^t: cycles in [a, b] = 200 * (4^b - 4^a) / ln 4.
  auto cycles = [](double a, double b) { return 200 * (std::pow(4.0, b) - std::pow(4.0, a)) / std::log(4.0); };
  EXPECT_NEAR(crossingsIn(0.0, 0.1), 2 * cycles(0.0, 0.1), 3);
  EXPECT_NEAR(crossingsIn(0.5, 0.6), 2 * cycles(0.5, 0.6), 3);
  EXPECT_NEAR(crossingsIn(0.9, 1.0), 2 * cycles(0.9, 1.0), 3);
}

TEST(SfxRender, LoopFoldsTailsOntoItsStart) {
  // The note runs from 0.8 s to 1.2 s in a sound of 1.0 s, so 0.2 s hang over the end. The %s slot
  // takes the loop key or nothing, which leaves the two recipes otherwise equal.
  const char* ringing = R"({"length": 1.0, %s
      "layers": [{"wave": "sine", "freq": 300, "start": 0.8, "duration": 0.4,
                  "env": {"a": 0.01, "d": 0, "s": 1, "r": 0.01}}]})";
  char looped[512], cut[512];
  std::snprintf(looped, sizeof looped, ringing, R"("loop": true,)");
  std::snprintf(cut, sizeof cut, ringing, "");
  const Buffer a = renderJson(looped), b = renderJson(cut);
  ASSERT_EQ(a.frames(), 44100u);
  ASSERT_EQ(b.frames(), 44100u);
  // A plain sum of squares: a sine of amplitude A over these 6000 samples gives about 3000 A², so
  // the limit of 100 needs an amplitude near 0.18.
  auto energy = [](const Buffer& x, std::size_t from, std::size_t to) {
    double e = 0;
    for (std::size_t i = from; i < to; ++i) e += x.samples[i] * x.samples[i];
    return e;
  };
  EXPECT_GT(energy(a, 2000, 8000), 100.0);  // 0.05 s .. 0.18 s: the note's last 0.2 s wrapped round
  EXPECT_EQ(energy(b, 2000, 8000), 0.0);
  // This range, 0.25 s to 0.68 s, lies between the end of the wrapped tail at 0.2 s and the note's
  // start at 0.8 s.
  EXPECT_LT(energy(a, 11000, 30000), 1e-9);  // and nothing else moved
}

// Compared without tolerance: equal seeds must give the same samples bit for bit.
TEST(SfxRender, SameRecipeRendersTheSameNoise) {
  const char* text = R"({"layers": [{"wave": "noise", "seed": 7, "duration": 0.1}]})";
  EXPECT_EQ(renderJson(text).samples, renderJson(text).samples);
}

// Equal temperament puts C4 nine semitones below A4: 440 * 2^(-9/12) = 261.626. A#4 and Bb4 are
// two spellings of one pitch.
TEST(SfxNotes, NamesGiveEqualTemperedPitches) {
  struct Case {
    const char* name;
    double hz;
  };
  for (const Case& c : {Case{"A4", 440.0}, Case{"C4", 261.626}, Case{"A#4", 466.164}, Case{"Bb4", 466.164},
                        Case{"C-1", 8.176}, Case{"E2", 82.407}, Case{"G9", 12543.854}})
    EXPECT_NEAR(fh::sfx::noteFrequency(c.name), c.hz, 0.01) << c.name;
  // Covers an unknown letter, a missing octave, lower case, a bad accidental, a second octave
  // digit and an accidental after the octave.
  for (const char* bad : {"H4", "C", "c4", "C#", "Cx4", "C44", "C4b"})
    EXPECT_THROW(fh::sfx::noteFrequency(bad), std::invalid_argument) << bad;
}

// ---------------------------------------------------------------------------------------------
// Recipes

TEST(SfxRecipe, PatternTokensBecomeTimedNotes) {
  // The steps start at 0 (C4), 0.25 (held), 0.5 (rest), 0.75 (chord), 1.0 (held), 1.25 (x) and 1.5
  // (X). The bar line takes no time, and the chord counts as two of the five notes.
  const fh::sfx::Sound s = fh::sfx::parseRecipe(json::parse(R"({"bpm": 120,
      "tracks": [{"name": "t", "step": 0.5, "pattern": "C4 - . E4+G4 - | x X",
                  "instrument": {"wave": "sine", "freq": 440, "duration": 0.05}}]})"));
  ASSERT_EQ(s.tracks.size(), 1u);
  const auto& n = s.tracks[0].notes;
  ASSERT_EQ(n.size(), 5u);
  // A beat is 0.5 s at 120 bpm, a step a quarter second.
  EXPECT_DOUBLE_EQ(n[0].start, 0.0);
  EXPECT_DOUBLE_EQ(n[0].duration, 0.5);  // held one step by "-"
  EXPECT_NEAR(n[0].freq, 261.626, 0.01);
  EXPECT_DOUBLE_EQ(n[1].start, 0.75);
  EXPECT_DOUBLE_EQ(n[1].duration, 0.5);
  EXPECT_DOUBLE_EQ(n[2].start, 0.75);  // the chord's second note
  EXPECT_DOUBLE_EQ(n[2].duration, 0.5);
  EXPECT_NEAR(n[2].freq, 391.995, 0.01);
  EXPECT_DOUBLE_EQ(n[3].start, 1.25);
  EXPECT_EQ(n[3].freq, 0.0);  // a hit keeps the instrument's pitch
  // Capital X is the accented hit.
  EXPECT_LT(n[3].gain, n[4].gain);
}

TEST(SfxRecipe, BarsSetTheLengthOfATune) {
  const fh::sfx::Sound s = fh::sfx::parseRecipe(json::parse(R"({"bpm": 100, "bars": 2, "loop": true,
      "tracks": [{"step": 1, "repeat": 2, "pattern": "x . x .", "instrument": {"wave": "noise", "duration": 0.05}}]})"));
  // Two bars of four beats at 100 bpm, 0.6 s a beat, make 4.8 s. The pattern's four steps of one
  // beat, repeated twice, fill the same eight beats.
  EXPECT_NEAR(s.length, 8 * 0.6, 1e-9);
}

// Messages give the path to the key, with layers by index and tracks by name. They are matched as
// substrings, so text around them may change freely.
TEST(SfxRecipe, MistakesNameTheKey) {
  struct Case {
    const char* recipe;
    const char* message;
  };
  const Case cases[] = {
      {R"({"layers": [{"wave": "sine", "freq": 440, "durration": 1}]})", "layers[0].durration: unknown key"},
      {R"({"layers": [{"wave": "sqare", "freq": 440}]})", "layers[0].wave: unknown wave 'sqare'"},
      {R"({"layers": [{"wave": "saw"}]})", "layers[0].freq: missing"},
      {R"({"layers": [{"wave": "sine", "freq": -5}]})", "layers[0].freq: -5 is outside"},
      {R"({"layers": [{"wave": "sine", "freq": [1, 2, 3]}]})", "layers[0].freq: expected [from, to]"},
      {R"({"layers": [{"wave": "sine", "freq": 440, "env": {"a": 0.1, "sustain": 1}}]})", "layers[0].env.sustain: unknown key"},
      {R"({"layers": [{"wave": "noise", "fm": {"ratio": 2}}]})", "layers[0].fm: only sine layers take fm"},
      {R"({"layers": []})", "layers: expected a layer or a non-empty list"},
      {R"({"peak_db": 3, "layers": {"wave": "noise"}})", "peak_db: 3 is outside"},
      {R"({"loop": true, "layers": {"wave": "noise"}})", "loop: a loop needs a length"},
      {R"({"bars": 4, "layers": {"wave": "noise"}})", "bars: only recipes with tracks take it"},
      {R"({})", "a recipe needs layers or tracks"},
      {R"({"bars": 1, "tracks": [{"name": "lead", "pattern": "C4 - -", "instrument": {"wave": "sine", "freq": 440}}]})",
       "tracks[lead].pattern: pattern spans 3 beats, the tune has 4"},
      {R"({"tracks": [{"name": "lead", "pattern": "C4 H4", "instrument": {"wave": "sine", "freq": 440}}]})",
       "tracks[lead].pattern: bad note 'H4'"},
      {R"({"tracks": [{"name": "lead", "pattern": "C4"}]})", "tracks[lead].instrument: missing"},
  };
  for (const Case& c : cases) {
    try {
      fh::sfx::parseRecipe(json::parse(c.recipe));
      // Reached only when the recipe was accepted. An exception of another type is not caught here
      // and fails the test through GoogleTest.
      ADD_FAILURE() << "accepted: " << c.recipe;
    } catch (const RecipeError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(SfxRecipe, FileErrorsNameTheFile) {
  const std::string path = ::testing::TempDir() + "sfx_bad_recipe.json";
  {
    // The stream lives in its own block so that it is flushed and closed before loadRecipe opens
    // the file. The trailing comma in the text is what makes the JSON malformed.
    std::ofstream out(path);
    out << R"({"layers": [{"wave": "sine", "freq": 440,}]})";
  }
  try {
    fh::sfx::loadRecipe(path);
    ADD_FAILURE() << "malformed JSON accepted";
  } catch (const RecipeError& e) {
    // rfind with position 0 can only match at the start, so this asks whether the message begins
    // with the path.
    EXPECT_EQ(std::string(e.what()).rfind(path + ": ", 0), 0u) << e.what();
  }
  EXPECT_THROW(fh::sfx::loadRecipe(path + ".missing"), RecipeError);
}

// Gain 0 leaves a peak of zero, which no factor can raise to the target. The test accepts the
// error from parsing or from rendering.
TEST(SfxRecipe, SilentRecipeIsRefused) {
  EXPECT_THROW(renderJson(R"({"layers": [{"wave": "sine", "freq": 440, "gain": 0}]})"), std::runtime_error);
}

}  // namespace
