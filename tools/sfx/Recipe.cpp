/*
 * Turns a JSON recipe into the Sound that the synthesiser renders. loadRecipe reads the file and
 * hands the parsed JSON to parseRecipe, which reads the global settings, then the free-standing
 * layers, then the tracks, whose instruments use the same layer parser. Each object has its keys
 * checked before its values are read, and numbers go through one range-checking helper. A `where`
 * string travels down the calls and grows with each key, so an error can name the exact spot.
 * Times stay in seconds except in patterns, which count beats and convert them as notes are
 * stored.
 */
#include "Recipe.h"

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include "engine/core/json.h"

namespace fh::sfx {
namespace {

using nlohmann::json;

// At the top level `where` is empty, and the message then goes out without a leading ": ".
[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw RecipeError(where.empty() ? what : where + ": " + what);
}

// child("layers[0]", "env") gives "layers[0].env"; child("", "bpm") gives just "bpm".
std::string child(const std::string& where, const std::string& key) { return where.empty() ? key : where + "." + key; }

// Unknown keys are typos far more often than intent: reject them.
void checkKeys(const json& obj, const std::string& where, std::initializer_list<const char*> allowed) {
  // Callers rely on this test: after it they can call contains() and index by key.
  if (!obj.is_object()) fail(where, "expected an object");
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    bool known = false;
    for (const char* key : allowed) known = known || it.key() == key;
    if (!known) fail(child(where, it.key()), "unknown key");
  }
}

// The fallback is returned without a range check, so it may lie outside lo .. hi.
double number(const json& obj, const char* key, const std::string& where, double fallback, double lo, double hi) {
  if (!obj.contains(key)) return fallback;
  const json& v = obj[key];
  if (!v.is_number()) fail(child(where, key), "expected a number");
  const double d = v.get<double>();
  // Written as a negated "inside" test so that NaN, which fails both comparisons, is rejected too.
  if (!(d >= lo && d <= hi)) {
    std::ostringstream msg;
    msg << d << " is outside " << lo << " .. " << hi;
    fail(child(where, key), msg.str());
  }
  return d;
}

// A number, or [from, to] for a value that sweeps.
Ramp ramp(const json& obj, const char* key, const std::string& where, Ramp fallback, double lo, double hi) {
  if (!obj.contains(key)) return fallback;
  const json& v = obj[key];
  if (v.is_array()) {
    if (v.size() != 2 || !v[0].is_number() || !v[1].is_number()) fail(child(where, key), "expected [from, to]");
    Ramp r{v[0].get<double>(), v[1].get<double>()};
    if (!(r.from >= lo && r.from <= hi && r.to >= lo && r.to <= hi)) fail(child(where, key), "value out of range");
    return r;
  }
  // A single number becomes a ramp with equal ends, which Ramp::at treats as a constant. The 0 is
  // never used, since the key is known to exist here.
  const double d = number(obj, key, where, 0, lo, hi);
  return Ramp{d, d};
}

// Returns a linear factor whichever key is given: "gain_db": 6 becomes 10^(6/20), about 2.0. The
// 24 dB limit is about 15.8, close to the linear limit of 16.
double gainOf(const json& obj, const std::string& where, double fallback = 1.0) {
  if (obj.contains("gain") && obj.contains("gain_db")) fail(where, "give gain or gain_db, not both");
  if (obj.contains("gain_db")) return std::pow(10.0, number(obj, "gain_db", where, 0, -96, 24) / 20.0);
  return number(obj, "gain", where, fallback, 0, 16);
}

// An empty object is valid and takes all three defaults. Feedback stops at 0.95 because each
// repeat must be quieter than the one before for the echo to die away.
Echo parseEcho(const json& obj, const std::string& where) {
  checkKeys(obj, where, {"time", "feedback", "mix"});
  Echo e;
  e.time = number(obj, "time", where, 0.25, 0.001, 2);
  e.feedback = number(obj, "feedback", where, 0.3, 0, 0.95);
  e.mix = number(obj, "mix", where, 0.3, 0, 1);
  return e;
}

Layer parseLayer(const json& obj, const std::string& where) {
  checkKeys(obj, where,
            {"about", "wave", "freq", "sweep", "sweep_time", "duty", "vibrato", "fm", "start", "duration", "env",
             "gain", "gain_db", "pan", "lp", "hp", "poles", "bp", "drive", "seed", "transpose", "detune", "repeat"});
  Layer l;
  // A "wave" that is not a string makes value() throw the JSON library's own exception rather than
  // a RecipeError; loadRecipe converts it.
  const std::string wave = obj.value("wave", std::string("sine"));
  if (wave == "sine") l.wave = Wave::Sine;
  else if (wave == "square") l.wave = Wave::Square;
  else if (wave == "saw") l.wave = Wave::Saw;
  else if (wave == "triangle") l.wave = Wave::Triangle;
  else if (wave == "noise") l.wave = Wave::Noise;
  else fail(child(where, "wave"), "unknown wave '" + wave + "' (sine, square, saw, triangle, noise)");

  // Noise may leave out its frequency: 0 makes renderCopy draw a new random value for each sample,
  // while a positive one sets how often a new value is drawn.
  if (l.wave == Wave::Noise) {
    l.freq = ramp(obj, "freq", where, Ramp{0, 0}, 0, 22050);
  } else {
    // Tested before ramp(), which would otherwise quietly return its fallback for a missing pitch.
    if (!obj.contains("freq")) fail(child(where, "freq"), "missing (tonal waves need a pitch)");
    l.freq = ramp(obj, "freq", where, Ramp{}, 1, 22050);
  }
  const std::string sweep = obj.value("sweep", std::string("exp"));
  if (sweep == "exp") l.sweep = Curve::Exponential;
  else if (sweep == "lin") l.sweep = Curve::Linear;
  else fail(child(where, "sweep"), "expected \"exp\" or \"lin\"");
  // With 0 the sweep takes the layer's whole duration; see sweepSpan in renderCopy.
  l.sweepTime = number(obj, "sweep_time", where, 0, 0, 60);
  l.duty = number(obj, "duty", where, 0.5, 0.01, 0.99);
  if (obj.contains("vibrato")) {
    const std::string w = child(where, "vibrato");
    checkKeys(obj["vibrato"], w, {"rate", "depth"});
    l.vibratoRate = number(obj["vibrato"], "rate", w, 5, 0, 100);
    // Depth is in semitones, since renderCopy divides it by 12 to get octaves.
    l.vibratoDepth = number(obj["vibrato"], "depth", w, 0.2, -24, 24);
  }
  if (obj.contains("fm")) {
    const std::string w = child(where, "fm");
    // renderCopy reads the fm fields only for sine waves, so on another wave they would have no
    // effect.
    if (l.wave != Wave::Sine) fail(w, "only sine layers take fm");
    checkKeys(obj["fm"], w, {"ratio", "index"});
    l.fmRatio = number(obj["fm"], "ratio", w, 2, 0.01, 64);
    l.fmIndex = ramp(obj["fm"], "index", w, Ramp{1, 1}, 0, 100);
  }
  l.start = number(obj, "start", where, 0, 0, 600);
  l.duration = number(obj, "duration", where, 0.1, 0, 600);
  if (obj.contains("env")) {
    const std::string w = child(where, "env");
    checkKeys(obj["env"], w, {"a", "d", "s", "r", "curve"});
    const json& e = obj["env"];
    // The fallbacks are the envelope's current values, so a partial "env" changes only the keys it
    // names.
    l.env.attack = number(e, "a", w, l.env.attack, 0, 60);
    l.env.decay = number(e, "d", w, l.env.decay, 0, 60);
    l.env.sustain = number(e, "s", w, l.env.sustain, 0, 1);
    l.env.release = number(e, "r", w, l.env.release, 0, 60);
    l.env.curve = number(e, "curve", w, l.env.curve, 0.2, 8);
  }
  l.gain = gainOf(obj, where);
  l.pan = number(obj, "pan", where, 0, -1, 1);
  // The fallback of 0 means "no filter", as renderCopy skips a filter whose ramp starts at 0. A
  // recipe can't write 0 itself, because the range starts at 1; it leaves the key out.
  l.lowpass = ramp(obj, "lp", where, Ramp{0, 0}, 1, 22050);
  l.highpass = ramp(obj, "hp", where, Ramp{0, 0}, 1, 22050);
  // The cast drops a fraction, so 2.7 gives 2 poles. The limit of 4 matches the size of the filter
  // state arrays in renderCopy.
  l.poles = static_cast<int>(number(obj, "poles", where, 1, 1, 4));
  if (obj.contains("bp")) {
    const std::string w = child(where, "bp");
    checkKeys(obj["bp"], w, {"freq", "q"});
    if (!obj["bp"].contains("freq")) fail(child(w, "freq"), "missing");
    l.bandpass = ramp(obj["bp"], "freq", w, Ramp{}, 10, 20000);
    l.bandQ = number(obj["bp"], "q", w, 1, 0.1, 50);
  }
  l.drive = number(obj, "drive", where, 0, 0, 50);
  // The upper limit is the largest 32-bit unsigned value, so the cast can't overflow.
  l.seed = static_cast<std::uint32_t>(number(obj, "seed", where, 1, 0, 4294967295.0));
  const double transpose = number(obj, "transpose", where, 0, -48, 48);
  const double detune = number(obj, "detune", where, 0, -100, 100);
  // Semitones and cents combine into one frequency factor: transpose 7 with detune 50 is 7.5
  // semitones, or 2^0.625, about 1.54.
  l.pitchMul = std::exp2(transpose / 12.0 + detune / 1200.0);
  if (obj.contains("repeat")) {
    const std::string w = child(where, "repeat");
    checkKeys(obj["repeat"], w, {"count", "interval", "pitch", "gain_db"});
    const json& r = obj["repeat"];
    // The count includes the first copy, so the default of 2 adds one repeat.
    l.repeatCount = static_cast<int>(number(r, "count", w, 2, 1, 64));
    l.repeatInterval = number(r, "interval", w, 0.1, 0, 10);
    l.repeatPitch = number(r, "pitch", w, 0, -24, 24);
    // This is the factor from one copy to the next: at -6 dB the second copy plays at about 0.5
    // and the third at about 0.25.
    l.repeatGain = std::pow(10.0, number(r, "gain_db", w, 0, -60, 12) / 20.0);
  }
  return l;
}

// Accepts a lone object as shorthand for a list of one. Its error paths then carry no index
// ("layers.freq" instead of "layers[0].freq").
std::vector<Layer> parseLayers(const json& v, const std::string& where) {
  std::vector<Layer> out;
  if (v.is_object()) {
    out.push_back(parseLayer(v, where));
    return out;
  }
  if (!v.is_array() || v.empty()) fail(where, "expected a layer or a non-empty list of layers");
  for (std::size_t i = 0; i < v.size(); ++i) out.push_back(parseLayer(v[i], where + "[" + std::to_string(i) + "]"));
  return out;
}

// Pattern tokens, each `step` beats long: a note ("C4", "F#3", chords "C4+E4+G4"),
// a hit at the instrument's own pitch ("x", accented "X"), a rest ".", or "-" to hold
// the previous note one step longer. "|" marks bars for the reader and is skipped.
double parsePattern(const json& pattern, const std::string& where, double startBeat, double step, double beat,
                    std::vector<Note>& notes) {
  std::string text;
  if (pattern.is_string()) {
    text = pattern.get<std::string>();
  } else if (pattern.is_array()) {
    for (const json& line : pattern) {
      if (!line.is_string()) fail(where, "expected strings");
      // The added space keeps the last token of one line from joining the first token of the next.
      text += line.get<std::string>() + " ";
    }
  } else {
    fail(where, "expected a string or a list of strings");
  }
  std::istringstream in(text);
  std::string token;
  // Counted in beats; notes are stored in seconds by multiplying by `beat`, the length of one
  // beat.
  double pos = startBeat;
  // The range starts out empty, so a "-" that opens a pattern or follows a rest extends nothing
  // but still takes up its step.
  std::size_t heldFrom = notes.size(), heldTo = notes.size();  // the notes a "-" extends
  while (in >> token) {
    // Skips the advance at the end of the loop, so a bar mark takes no time.
    if (token == "|") continue;
    if (token == "-") {
      // Extends all notes of a chord. At 120 bpm with step 0.5 each "-" adds 0.25 s, so "C4 - -"
      // lasts 0.75 s.
      for (std::size_t i = heldFrom; i < heldTo; ++i) notes[i].duration += step * beat;
    } else if (token == ".") {
      heldFrom = heldTo = notes.size();
    } else if (token == "x" || token == "X") {
      // A frequency of 0 marks a hit: render then keeps the layer's own pitch and duration.
      notes.push_back(Note{pos * beat, step * beat, 0, token == "X" ? 1.0 : 0.6});
      heldFrom = heldTo = notes.size();
    } else {
      heldFrom = notes.size();
      std::size_t begin = 0;
      // The "<=" allows one more pass after a trailing "+", so "C4+" yields an empty name, which
      // noteFrequency rejects.
      while (begin <= token.size()) {
        const std::size_t plus = token.find('+', begin);
        const std::string name = token.substr(begin, plus == std::string::npos ? std::string::npos : plus - begin);
        try {
          notes.push_back(Note{pos * beat, step * beat, noteFrequency(name), 1.0});
        } catch (const std::invalid_argument& e) {
          fail(where, e.what());
        }
        if (plus == std::string::npos) break;
        begin = plus + 1;
      }
      heldTo = notes.size();
    }
    pos += step;
  }
  // The beats used by this call alone, with rests and holds included.
  return pos - startBeat;
}

}  // namespace

// Layers and tracks may appear together; at least one of them is required.
Sound parseRecipe(const json& recipe) {
  checkKeys(recipe, "",
            {"about", "channels", "peak_db", "fade_in", "fade_out", "length", "loop", "highpass", "echo", "layers",
             "bpm", "beats_per_bar", "bars", "tracks"});
  Sound s;
  s.channels = static_cast<int>(number(recipe, "channels", "", 1, 1, 2));
  s.peakDb = number(recipe, "peak_db", "", -3, -40, 0);
  s.fadeIn = number(recipe, "fade_in", "", 0.002, 0, 5);
  s.fadeOut = number(recipe, "fade_out", "", 0.005, 0, 10);
  s.length = number(recipe, "length", "", 0, 0, 600);
  // Checked by hand so that the error names the key; value() alone would throw a JSON exception on
  // a wrong type.
  if (recipe.contains("loop") && !recipe["loop"].is_boolean()) fail("loop", "expected true or false");
  s.loop = recipe.value("loop", false);
  s.highpass = number(recipe, "highpass", "", 0, 0, 2000);
  if (recipe.contains("echo")) s.echo = parseEcho(recipe["echo"], "echo");
  if (recipe.contains("layers")) s.layers = parseLayers(recipe["layers"], "layers");

  if (recipe.contains("tracks")) {
    const double bpm = number(recipe, "bpm", "", 120, 20, 400);
    const double beat = 60.0 / bpm;
    const double beatsPerBar = number(recipe, "beats_per_bar", "", 4, 1, 32);
    const double bars = number(recipe, "bars", "", 0, 0, 1000);
    const json& tracks = recipe["tracks"];
    if (!tracks.is_array() || tracks.empty()) fail("tracks", "expected a non-empty list");
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      const std::string where = "tracks[" + std::to_string(i) + "]";
      const json& tj = tracks[i];
      checkKeys(tj, where, {"name", "instrument", "step", "gain", "gain_db", "pan", "echo", "pattern", "repeat"});
      Track t;
      t.name = tj.value("name", where);
      // Once the name is known, errors use it in place of the index, as in "tracks[bass].pattern".
      const std::string named = "tracks[" + t.name + "]";
      if (!tj.contains("instrument")) fail(child(named, "instrument"), "missing");
      t.instrument = parseLayers(tj["instrument"], child(named, "instrument"));
      const double step = number(tj, "step", named, 1, 1.0 / 64, 64);
      t.gain = gainOf(tj, named);
      t.pan = number(tj, "pan", named, 0, -1, 1);
      if (tj.contains("echo")) t.echo = parseEcho(tj["echo"], child(named, "echo"));
      if (!tj.contains("pattern")) fail(child(named, "pattern"), "missing");
      const int repeat = static_cast<int>(number(tj, "repeat", named, 1, 1, 1000));
      double beats = 0;
      // The running total is also the start beat of the next pass: a 4-beat pattern repeated 3
      // times starts at beats 0, 4 and 8 and leaves 12.
      for (int r = 0; r < repeat; ++r) beats += parsePattern(tj["pattern"], child(named, "pattern"), beats, step, beat, t.notes);
      // Every part of a looping tune must fill the tune exactly, or the loop drifts apart.
      if (bars > 0 && std::abs(beats - bars * beatsPerBar) > 1e-6) {
        std::ostringstream msg;
        msg << "pattern spans " << beats << " beats, the tune has " << bars * beatsPerBar;
        fail(child(named, "pattern"), msg.str());
      }
      s.tracks.push_back(std::move(t));
    }
    // An explicit length wins. Otherwise 8 bars of 4 beats at 120 bpm give 16 s. This has to come
    // before the loop test below, which accepts bars in place of a length.
    if (bars > 0 && s.length == 0) s.length = bars * beatsPerBar * beat;
  } else {
    // checkKeys lets these through, so without this test they would be ignored in a recipe that
    // has no tracks.
    for (const char* key : {"bpm", "beats_per_bar", "bars"})
      if (recipe.contains(key)) fail(key, "only recipes with tracks take it");
  }
  if (s.layers.empty() && s.tracks.empty()) fail("", "a recipe needs layers or tracks");
  if (s.loop && s.length <= 0) fail("loop", "a loop needs a length (or bars)");
  return s;
}

Sound loadRecipe(const std::string& path) {
  std::ifstream file(path);
  if (!file) throw RecipeError(path + ": cannot open");
  std::stringstream text;
  text << file.rdbuf();
  JsonParse parsed = parseJson(text.str());
  if (!parsed) throw RecipeError(path + ": " + parsed.message);
  const json& recipe = parsed.value;
  try {
    return parseRecipe(recipe);
  } catch (const RecipeError& e) {
    // Rethrown only to put the file path in front of the key path.
    throw RecipeError(path + ": " + e.what());
  } catch (const json::exception& e) {
    throw RecipeError(path + ": " + e.what());
  }
}

}  // namespace fh::sfx
