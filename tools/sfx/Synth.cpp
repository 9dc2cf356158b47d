/*
 * Renders a Sound into interleaved float samples scaled to a chosen peak. Layers are synthesised
 * sample by sample and added into double-precision buffers; each track gets a buffer of its own,
 * so that its echo touches only its notes, and is then added to the mix. The finished mix goes
 * through the global echo, loop folding, high-pass, fades and peak scaling, in that order. Buffer
 * sizes are worked out beforehand from the end times of layers, notes and echoes, so those
 * calculations must agree with what the rendering code produces. The note-name conversion used by
 * the recipe parser is here as well.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace fh::sfx {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Deterministic noise: the same recipe renders the same file on every machine.
struct Rng {
  // Must never be 0: the shifts and xors in next() would then return 0 for good, which is why a
  // seed of 0 is replaced.
  std::uint32_t state;
  explicit Rng(std::uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}
  double next() {  // -1 .. 1
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
  }
};

// Removes the step discontinuity of naive saw/square edges (keeps high sweeps from aliasing).
double polyBlep(double t, double dt) {
  // `t` is the phase in cycles, 0 to 1, and `dt` the phase step per sample. Only samples within
  // one step of the edge are changed.
  if (dt <= 0) return 0;
  // Just after the edge: at t = 0 the result is -1, which moves a saw sample from -1 to 0, the
  // middle of its jump.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  // Just before the edge: the correction grows from 0 at t = 1 - dt towards 1 at t = 1.
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0;
}

// Share of the remaining distance that a one-pole filter covers per sample. The clamp keeps the
// cutoff above zero and below half the sample rate.
double onePoleCoeff(double cutoff) {
  cutoff = std::clamp(cutoff, 1.0, kSampleRate * 0.49);
  return 1.0 - std::exp(-kTwoPi * cutoff / kSampleRate);
}

struct Stereo {
  std::vector<double> left;
  std::vector<double> right;  // empty for mono
  explicit Stereo(std::size_t frames, bool stereo) : left(frames, 0.0), right(stereo ? frames : 0, 0.0) {}
  std::size_t frames() const { return left.size(); }
  bool stereo() const { return !right.empty(); }
};

// Zero and negative times give 0, since a negative value must not be cast to an unsigned count.
std::size_t toFrames(double seconds) {
  return seconds <= 0 ? 0 : static_cast<std::size_t>(std::llround(seconds * kSampleRate));
}

// Adds one copy of a layer to `out`. Start, pitch factor, gain and seed come as arguments because
// they differ between repeats; the layer's own start, gain and pitchMul are not read here. The
// signal runs from oscillator through high-pass, low-pass, band-pass and drive to the envelope.
void renderCopy(const Layer& layer, double start, double pitchMul, double gain, std::uint32_t seed, Stereo& out) {
  const double gate = layer.duration;
  const double total = gate + layer.env.release;
  const std::size_t n = toFrames(total);
  const std::size_t first = toFrames(start);
  if (n == 0 || first >= out.frames()) return;

  // Equal-power pan.
  const double angle = (std::clamp(layer.pan, -1.0, 1.0) + 1.0) * std::numbers::pi / 4.0;
  // The factor of sqrt2 makes the centre neutral: pan 0 gives 1 on both sides, pan -1 gives about
  // 1.41 left and 0 right. Mono ignores pan.
  const double gainL = out.stereo() ? std::cos(angle) * std::numbers::sqrt2 : 1.0;
  const double gainR = std::sin(angle) * std::numbers::sqrt2;

  Rng rng(seed);
  double phase = 0, fmPhase = 0;
  double holdPrev = rng.next(), holdNext = rng.next();
  double lp[4] = {0, 0, 0, 0}, hp[4] = {0, 0, 0, 0};
  double ic1 = 0, ic2 = 0;
  const int poles = std::clamp(layer.poles, 1, 4);
  // The pitch sweep ends with the gate by default and holds its final value through the release.
  const double sweepSpan = layer.sweepTime > 0 ? layer.sweepTime : gate;
  // Keeps a full-scale input at full scale. With drive 2, an input of 1 stays 1 while 0.5 rises to
  // tanh(1)/tanh(2), about 0.79.
  const double driveNorm = layer.drive > 0 ? std::tanh(layer.drive) : 1.0;

  for (std::size_t i = 0; i < n && first + i < out.frames(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    // Progress over the whole sound, release included. It moves the filter and fm ramps, whereas
    // pitch follows sweepSpan.
    const double u = total > 0 ? t / total : 0;
    double f = layer.freq.at(sweepSpan > 0 ? std::min(t / sweepSpan, 1.0) : 1.0, layer.sweep) * pitchMul;
    if (layer.vibratoDepth != 0 && layer.vibratoRate > 0)
      f *= std::exp2(layer.vibratoDepth / 12.0 * std::sin(kTwoPi * layer.vibratoRate * t));
    const double dt = f / kSampleRate;

    double x = 0;
    switch (layer.wave) {
      case Wave::Sine: {
        double mod = 0;
        if (layer.fmRatio > 0) {
          mod = layer.fmIndex.at(u, Curve::Linear) * std::sin(kTwoPi * fmPhase);
          // The modulator runs at a multiple of the current carrier frequency, so it follows
          // sweeps and vibrato.
          fmPhase += dt * layer.fmRatio;
          fmPhase -= std::floor(fmPhase);
        }
        x = std::sin(kTwoPi * phase + mod);
        break;
      }
      case Wave::Saw:
        x = 2.0 * phase - 1.0 - polyBlep(phase, dt);
        break;
      case Wave::Square: {
        const double duty = std::clamp(layer.duty, 0.01, 0.99);
        x = phase < duty ? 1.0 : -1.0;
        x += polyBlep(phase, dt);
        // Phase measured from the falling edge: with duty 0.25, phase 0.25 maps to 0. The
        // correction is subtracted because this edge goes down.
        double shifted = phase + 1.0 - duty;
        shifted -= std::floor(shifted);
        x -= polyBlep(shifted, dt);
        break;
      }
      case Wave::Triangle:
        // Runs from 1 at phase 0 to -1 at phase 0.5 and back, with no jump to smooth.
        x = 4.0 * std::abs(phase - 0.5) - 1.0;
        break;
      case Wave::Noise:
        if (f <= 0) {
          x = rng.next();
        } else {
          // Pitched noise draws a straight line between two random values, one new value per
          // cycle.
          x = holdPrev + (holdNext - holdPrev) * phase;
        }
        break;
    }
    // Runs before the phase wraps, so the next line starts at the value the last one was heading
    // for.
    if (layer.wave == Wave::Noise && f > 0 && phase + dt >= 1.0) {
      holdPrev = holdNext;
      holdNext = rng.next();
    }
    phase += dt;
    phase -= std::floor(phase);

    if (layer.highpass.from > 0) {
      const double a = onePoleCoeff(layer.highpass.at(u, Curve::Exponential));
      for (int p = 0; p < poles; ++p) {
        // hp[p] follows the slow part of the signal, and subtracting it leaves the fast part. Each
        // pole feeds the next.
        hp[p] += a * (x - hp[p]);
        x -= hp[p];
      }
    }
    if (layer.lowpass.from > 0) {
      const double a = onePoleCoeff(layer.lowpass.at(u, Curve::Exponential));
      for (int p = 0; p < poles; ++p) {
        lp[p] += a * (x - lp[p]);
        x = lp[p];
      }
    }
    if (layer.bandpass.from > 0) {
      // State-variable band pass (trapezoidal), scaled to unity gain at the centre.
      const double fc = std::clamp(layer.bandpass.at(u, Curve::Exponential), 10.0, kSampleRate * 0.45);
      const double g = std::tan(std::numbers::pi * fc / kSampleRate);
      // A higher Q gives less damping and so a narrower band.
      const double k = 1.0 / std::max(layer.bandQ, 0.05);
      const double a1 = 1.0 / (1.0 + g * (g + k));
      const double a2 = g * a1;
      const double a3 = g * a2;
      const double v3 = x - ic2;
      const double v1 = a1 * ic1 + a2 * v3;
      const double v2 = ic2 + a2 * ic1 + a3 * v3;
      ic1 = 2.0 * v1 - ic1;
      ic2 = 2.0 * v2 - ic2;
      x = k * v1;
    }
    if (layer.drive > 0) x = std::tanh(layer.drive * x) / driveNorm;

    // The envelope comes after the drive, so the amount of distortion does not change as the sound
    // fades.
    x *= layer.env.at(t, gate) * gain;
    out.left[first + i] += x * gainL;
    if (out.stereo()) out.right[first + i] += x * gainR;
  }
}

void renderLayer(const Layer& layer, Stereo& out) {
  for (int r = 0; r < std::max(layer.repeatCount, 1); ++r) {
    const double start = layer.start + r * layer.repeatInterval;
    // Pitch and gain build up from copy to copy: with repeatPitch 12 and repeatGain 0.5, three
    // copies play at 1, 2 and 4 times the pitch and 1, 0.5 and 0.25 of the gain.
    const double pitch = layer.pitchMul * std::exp2(r * layer.repeatPitch / 12.0);
    const double gain = layer.gain * std::pow(layer.repeatGain, r);
    // Each copy has its own seed, so repeated noise bursts differ yet come out the same on every
    // render.
    renderCopy(layer, start, pitch, gain, layer.seed + static_cast<std::uint32_t>(r) * 7919u, out);
  }
}

void applyEcho(const Echo& echo, Stereo& buf) {
  if (!echo.active()) return;
  // At least one sample, or wet[i] would read itself.
  const std::size_t d = std::max<std::size_t>(toFrames(echo.time), 1);
  auto run = [&](std::vector<double>& ch) {
    std::vector<double> wet(ch.size(), 0.0);
    // Builds the whole echo from the dry signal before the next loop changes it. A single 1 with
    // feedback 0.5 and mix 0.3 repeats at 0.3, 0.15, 0.075.
    for (std::size_t i = d; i < ch.size(); ++i) wet[i] = ch[i - d] + echo.feedback * wet[i - d];
    for (std::size_t i = 0; i < ch.size(); ++i) ch[i] += echo.mix * wet[i];
  };
  run(buf.left);
  if (buf.stereo()) run(buf.right);
}

double trackEnd(const Track& track) {
  double end = 0;
  for (const Note& note : track.notes)
    for (const Layer& layer : track.instrument) {
      // Must follow the same rule as render: pitched notes set the duration, hits keep the
      // layer's.
      const double gate = note.freq > 0 ? note.duration : layer.duration;
      end = std::max(end, note.start + layer.start + (std::max(layer.repeatCount, 1) - 1) * layer.repeatInterval +
                              gate + layer.env.release);
    }
  return end + track.echo.tail();
}

}  // namespace

double Ramp::at(double u, Curve curve) const {
  if (from == to) return from;
  u = std::clamp(u, 0.0, 1.0);
  // From 100 to 400, halfway is 200 here and 250 on the linear path. An end at 0 has no usable
  // ratio and falls through to linear.
  if (curve == Curve::Exponential && from > 0 && to > 0) return from * std::pow(to / from, u);
  return from + (to - from) * u;
}

double Envelope::at(double t, double gate) const {
  auto held = [this](double tt) {
    const double a = std::max(attack, 0.0005);  // never a hard step
    if (tt < a) return tt / a;
    const double td = tt - a;
    // With sustain 0.5 and curve 2, halfway through the decay the level is 0.5 + 0.5 * 0.25 =
    // 0.625.
    if (decay > 0 && td < decay) return sustain + (1.0 - sustain) * std::pow(1.0 - td / decay, curve);
    return sustain;
  };
  if (t < 0) return 0;
  if (t < gate) return held(t);
  const double tr = t - gate;
  if (release <= 0 || tr >= release) return 0;
  // Starts from the level reached at the gate, so a note that ends during its attack does not
  // jump.
  return held(gate) * std::pow(1.0 - tr / release, curve);
}

double Layer::end() const {
  return start + (std::max(repeatCount, 1) - 1) * repeatInterval + duration + env.release;
}

double Echo::tail() const {
  if (!active()) return 0;
  if (feedback <= 0.001) return time;
  // Until the repeats have fallen by 60 dB, but never more than four seconds.
  return std::min(time * std::log(0.001) / std::log(std::min(feedback, 0.95)), 4.0);
}

Buffer render(const Sound& sound) {
  const bool stereo = sound.channels == 2;
  double natural = 0;
  for (const Layer& layer : sound.layers) natural = std::max(natural, layer.end());
  for (const Track& track : sound.tracks) natural = std::max(natural, trackEnd(track));
  natural += sound.echo.tail();
  const double length = sound.length > 0 ? sound.length : natural;
  const std::size_t frames = toFrames(length);
  if (frames == 0) throw std::runtime_error("sound has no length");
  // Render past the end so tails are not cut; a loop folds them back onto its start.
  const std::size_t renderFrames = std::max(frames, toFrames(natural)) + 1;

  Stereo mix(renderFrames, stereo);
  for (const Layer& layer : sound.layers) renderLayer(layer, mix);
  for (const Track& track : sound.tracks) {
    Stereo part(renderFrames, stereo);
    for (const Note& note : track.notes) {
      // Taken by value, because the changes below apply to this note only.
      for (Layer layer : track.instrument) {
        layer.start += note.start;
        if (note.freq > 0) {
          if (layer.freq.from > 0) {
            // Scales both ends so the sweep keeps its shape: a 200 to 100 layer played at 440 runs
            // from 440 to 220. The layer's pitchMul still applies on top.
            const double ratio = note.freq / layer.freq.from;
            layer.freq.from *= ratio;
            layer.freq.to *= ratio;
          }
          layer.duration = note.duration;
        }
        layer.gain *= note.gain * track.gain;
        layer.pan = std::clamp(layer.pan + track.pan, -1.0, 1.0);
        renderLayer(layer, part);
      }
    }
    applyEcho(track.echo, part);
    for (std::size_t i = 0; i < renderFrames; ++i) mix.left[i] += part.left[i];
    if (stereo)
      for (std::size_t i = 0; i < renderFrames; ++i) mix.right[i] += part.right[i];
  }
  applyEcho(sound.echo, mix);

  auto finish = [&](std::vector<double>& ch) {
    if (sound.loop) {
      // The modulo lets a tail longer than the loop wrap more than once: with 100 frames, sample
      // 250 lands on 50.
      for (std::size_t i = frames; i < ch.size(); ++i) ch[i % frames] += ch[i];
    }
    ch.resize(frames);
    if (sound.highpass > 0) {
      const double a = onePoleCoeff(sound.highpass);
      double state = 0;
      // Settle the filter on one pass first so a loop has no step at its seam.
      if (sound.loop)
        for (double v : ch) state += a * (v - state);
      for (double& v : ch) {
        state += a * (v - state);
        v -= state;
      }
    }
  };
  finish(mix.left);
  if (stereo) finish(mix.right);

  // Fade before measuring, so the target peak holds even when it falls inside a fade.
  const std::size_t fadeIn = std::min(toFrames(sound.fadeIn), frames / 2);
  // Each fade covers at most half the sound, so the two never overlap.
  const std::size_t fadeOut = std::min(toFrames(sound.fadeOut), frames / 2);
  auto fade = [&](std::size_t i) {
    double g = 1.0;
    if (fadeIn > 0 && i < fadeIn) g *= std::sin(std::numbers::pi / 2 * static_cast<double>(i) / fadeIn);
    const std::size_t back = frames - 1 - i;
    if (fadeOut > 0 && back < fadeOut) g *= std::sin(std::numbers::pi / 2 * static_cast<double>(back) / fadeOut);
    // A squared sine passes through 0.5 halfway along the fade.
    return g * g;
  };
  double peak = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    const double g = fade(i);
    mix.left[i] *= g;
    peak = std::max(peak, std::abs(mix.left[i]));
    if (stereo) {
      mix.right[i] *= g;
      peak = std::max(peak, std::abs(mix.right[i]));
    }
  }
  // Also keeps the division below away from zero.
  if (peak < 1e-9) throw std::runtime_error("sound renders to silence");
  // One factor for both channels, taken from the louder one, so the stereo balance is kept.
  const double scale = std::pow(10.0, sound.peakDb / 20.0) / peak;

  Buffer out;
  out.channels = stereo ? 2 : 1;
  out.normGain = scale;
  out.samples.resize(frames * out.channels);
  for (std::size_t i = 0; i < frames; ++i) {
    out.samples[i * out.channels] = static_cast<float>(mix.left[i] * scale);
    if (stereo) out.samples[i * 2 + 1] = static_cast<float>(mix.right[i] * scale);
  }
  return out;
}

// Converts a name to a MIDI number and then to equal temperament: A4 is (4 + 1) * 12 + 9 = 69,
// which gives 440 Hz. Flats and sharps may cross the octave, so "Cb4" equals "B3".
double noteFrequency(const std::string& name) {
  static constexpr int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (name.size() < 2) throw std::invalid_argument("bad note '" + name + "'");
  const char letter = name[0];
  if (letter < 'A' || letter > 'G') throw std::invalid_argument("bad note '" + name + "'");
  int semis = kSemis[letter - 'A'];
  std::size_t pos = 1;
  if (name[pos] == '#') {
    ++semis;
    ++pos;
  } else if (name[pos] == 'b') {
    --semis;
    ++pos;
  }
  const std::string octave = name.substr(pos);
  // Allows one digit with an optional minus sign, such as "C-1", so stoi below gets only text it
  // can convert.
  if (octave.empty() || octave.size() > 2 || (octave.size() == 2 && octave[0] != '-') ||
      !std::isdigit(static_cast<unsigned char>(octave.back())))
    throw std::invalid_argument("bad note '" + name + "'");
  const int oct = std::stoi(octave);
  const int midi = (oct + 1) * 12 + semis;
  return 440.0 * std::exp2((midi - 69) / 12.0);
}

}  // namespace fh::sfx
