// Offline synthesizer for the game's sound effects and music: plain data in, samples out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fh::sfx {

constexpr int kSampleRate = 44100;

enum class Wave { Sine, Square, Saw, Triangle, Noise };
enum class Curve { Linear, Exponential };

// A value that moves from `from` to `to` over a span; from == to is a constant.
struct Ramp {
  double from = 0;
  double to = 0;
  double at(double u, Curve curve) const;
};

// Attack is linear; decay and release fall along (1 - x)^curve, so they end with zero slope.
struct Envelope {
  double attack = 0.002;
  double decay = 0.1;
  double sustain = 1.0;
  double release = 0.05;
  double curve = 2.0;
  // Level at time t of a note whose key is held for `gate` seconds.
  double at(double t, double gate) const;
};

struct Layer {
  Wave wave = Wave::Sine;
  Ramp freq{440, 440};       // Hz; for noise the sample-and-hold rate, 0 = white
  Curve sweep = Curve::Exponential;
  double sweepTime = 0;      // seconds for the pitch ramp; 0 = the whole gate
  double duty = 0.5;         // square only
  double vibratoRate = 0;    // Hz
  double vibratoDepth = 0;   // semitones
  double fmRatio = 0;        // sine only: phase modulator at freq * ratio
  Ramp fmIndex{0, 0};
  double start = 0;          // seconds
  double duration = 0.1;     // gate, seconds; the release follows it
  Envelope env;
  double gain = 1;
  double pan = 0;            // -1 left .. 1 right (stereo sounds)
  Ramp lowpass{0, 0};        // cutoff Hz over the layer's whole length, 0 = off
  Ramp highpass{0, 0};
  int poles = 1;             // one-pole stages per low/high pass
  Ramp bandpass{0, 0};       // centre Hz, 0 = off
  double bandQ = 1;
  double drive = 0;          // tanh saturation, 0 = clean
  std::uint32_t seed = 1;
  double pitchMul = 1;       // transpose/detune folded into one factor
  int repeatCount = 1;
  double repeatInterval = 0; // seconds between copies
  double repeatPitch = 0;    // semitones added per copy
  double repeatGain = 1;     // factor per copy

  double end() const;        // last second this layer sounds, copies included
};

struct Echo {
  double time = 0;
  double feedback = 0;
  double mix = 0;
  bool active() const { return time > 0 && mix > 0; }
  double tail() const;
};

// One event of a track: the instrument's layers start at `start` with the gate `duration`.
// freq 0 keeps the instrument's own pitch (drum hits).
struct Note {
  double start = 0;
  double duration = 0;
  double freq = 0;
  double gain = 1;
};

struct Track {
  std::string name;
  std::vector<Layer> instrument;
  std::vector<Note> notes;
  double gain = 1;
  double pan = 0;
  Echo echo;
};

struct Sound {
  int channels = 1;
  double peakDb = -3;
  double fadeIn = 0.002;
  double fadeOut = 0.005;
  double length = 0;         // seconds; 0 = until the last layer has rung out
  bool loop = false;         // tails past `length` wrap round to the start
  double highpass = 0;       // on the final mix, Hz; 0 = off
  Echo echo;
  std::vector<Layer> layers;
  std::vector<Track> tracks;
};

struct Buffer {
  int channels = 1;
  int sampleRate = kSampleRate;
  std::vector<float> samples;  // interleaved, full scale = 1
  double normGain = 1;         // factor the mix was scaled by to reach its peak
  std::size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

// Throws std::runtime_error when the sound renders to silence or has no length.
Buffer render(const Sound& sound);

// "A4" -> 440; sharps '#', flats 'b'; octave -1..9. Throws std::invalid_argument.
double noteFrequency(const std::string& name);

}  // namespace fh::sfx
