// fh_sfx: renders one sound recipe (JSON) into a 16-bit 44.1 kHz WAV file.
//   fh_sfx [--stats] RECIPE.json OUT.wav
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "Recipe.h"
#include "Synth.h"
#include "Wav.h"

namespace {

// Peak and RMS run over the interleaved samples of both channels together, while the length uses
// frames(), so stereo does not count double. The 1e-12 keeps log10 finite: silence prints as -240
// dBFS, and a peak of 0.5 as -6.0.
void printStats(const std::string& name, const fh::sfx::Buffer& b) {
  double peak = 0, sum = 0;
  for (float s : b.samples) {
    peak = std::max(peak, static_cast<double>(std::abs(s)));
    sum += static_cast<double>(s) * s;
  }
  const double rms = b.samples.empty() ? 0 : std::sqrt(sum / b.samples.size());
  std::printf("%-28s %7.3f s  %d ch  peak %6.1f dBFS  rms %6.1f dBFS  gain %+6.1f dB\n", name.c_str(),
              static_cast<double>(b.frames()) / b.sampleRate, b.channels, 20 * std::log10(peak + 1e-12),
              20 * std::log10(rms + 1e-12), 20 * std::log10(b.normGain));
}

}  // namespace

// Exit status is 2 for wrong usage, 1 for an exception from loading, rendering or writing, and 0
// once the WAV is written.
int main(int argc, char** argv) {
  bool stats = false;
  int arg = 1;
  if (arg < argc && std::string(argv[arg]) == "--stats") {
    stats = true;
    ++arg;
  }
  if (argc - arg != 2) {
    std::fprintf(stderr, "usage: fh_sfx [--stats] RECIPE.json OUT.wav\n");
    return 2;
  }
  const std::string recipe = argv[arg], out = argv[arg + 1];
  try {
    const fh::sfx::Buffer buffer = fh::sfx::render(fh::sfx::loadRecipe(recipe));
    fh::sfx::writeWav(out, buffer);
    // Without a slash find_last_of returns npos, and npos + 1 wraps to 0, so the whole name is
    // kept.
    if (stats) printStats(recipe.substr(recipe.find_last_of('/') + 1), buffer);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fh_sfx: %s\n", e.what());
    return 1;
  }
  return 0;
}
