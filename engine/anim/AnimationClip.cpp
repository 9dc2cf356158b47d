/*
 * Turns JSON text into animation clips and animator controllers, and samples a track at a given
 * time. Both load functions first register file loaders with the resource system; a loader reads
 * the file and hands its text to the matching parse. Parsing a controller resolves a state's clip
 * either by loading it from a path or by building it in place with clipFromJson, the builder that
 * clip files use too. Bad input is logged and dropped in the smallest unit that can go alone, so
 * playback gets sorted keys and events, no track without keys, and event times within the clip's
 * length.
 */
#include "engine/anim/AnimationClip.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace fh {

using nlohmann::json;

namespace {

// "Anims/Hero/attack" gives "attack"; a path without a slash comes back whole.
std::string baseName(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Leaves out untouched unless all three elements pass. The type is checked before the value is
// read, because get<double>() throws on a non-number.
bool readVec3(const json& j, Vec3& out) {
  if (!j.is_array() || j.size() != 3) return false;
  for (auto& v : j)
    if (!v.is_number() || !std::isfinite(v.get<double>())) return false;
  out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
  return true;
}

// Negative times pass. The caller decides what they mean: a negative length is refused, a negative
// event time is clamped to 0, and a negative key time is kept.
bool readTime(const json& obj, const char* key, float& out) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number() || !std::isfinite(it->get<double>())) return false;
  out = it->get<float>();
  return true;
}

bool readFile(const std::filesystem::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// The flag makes repeated calls cheap, so each function that may ask for a clip or controller can
// call this first. Both asset types use the .json extension, hence one loader per type.
void registerLoaders() {
  static bool done = false;
  if (done) return;
  done = true;
  resources().registerLoader<AnimationClip>(
      {".json"}, [](const std::filesystem::path& file, const std::string& path) -> std::shared_ptr<AnimationClip> {
        std::string text;
        if (!readFile(file, text)) {
          log().error("animation clip {}: cannot read {}", path, file.string());
          return nullptr;
        }
        return AnimationClip::parse(text, path);
      });
  resources().registerLoader<AnimatorController>(
      {".json"},
      [](const std::filesystem::path& file, const std::string& path) -> std::shared_ptr<AnimatorController> {
        std::string text;
        if (!readFile(file, text)) {
          log().error("animator controller {}: cannot read {}", path, file.string());
          return nullptr;
        }
        return AnimatorController::parse(text, path);
      });
}

// Returns null only when j is not an object; other problems cost just the field, track, key or
// event they sit in. defaultName stays when the JSON has no usable name: the file's base name for
// a clip file, the state's name for an inline clip.
std::shared_ptr<AnimationClip> clipFromJson(const json& j, const std::string& file, const std::string& defaultName) {
  if (!j.is_object()) {
    log().error("animation clip {}: expected a JSON object", file);
    return nullptr;
  }
  auto clip = std::make_shared<AnimationClip>();
  clip->path = file;
  clip->name = defaultName;
  if (auto it = j.find("name"); it != j.end()) {
    if (it->is_string()) clip->name = it->get<std::string>();
    else log().error("animation clip {} (clip '{}'): 'name' is not a string", file, clip->name);
  }
  const std::string& cn = clip->name;
  auto err = [&](const std::string& what) { log().error("animation clip {} (clip '{}'): {}", file, cn, what); };

  if (auto it = j.find("loop"); it != j.end()) {
    if (it->is_boolean()) clip->loop = it->get<bool>();
    else err("'loop' is not true or false; the clip does not loop");
  }

  if (auto it = j.find("tracks"); it != j.end()) {
    if (!it->is_array()) err("'tracks' is not an array; no part moves");
    else
      for (size_t i = 0; i < it->size(); ++i) {
        const json& t = (*it)[i];
        std::string label = "track " + std::to_string(i);
        if (!t.is_object()) {
          err(label + " is not an object; skipped");
          continue;
        }
        AnimationTrack track;
        // A missing path is valid and leaves "", the animated object itself; only a path of the
        // wrong type drops the track.
        if (auto p = t.find("path"); p != t.end() && p->is_string()) track.path = p->get<std::string>();
        else if (p != t.end()) {
          err(label + ": 'path' is not a string; skipped");
          continue;
        }
        label += " '" + track.path + "'";
        // Stays empty when the property is missing or not a string, so those cases end in the
        // unknown-property branch below.
        std::string prop;
        if (auto p = t.find("property"); p != t.end() && p->is_string()) prop = p->get<std::string>();
        if (prop == "position") track.property = TrackProperty::Position;
        else if (prop == "rotation") track.property = TrackProperty::Rotation;
        else if (prop == "scale") track.property = TrackProperty::Scale;
        else {
          err(label + ": unknown property '" + prop + "' (position, rotation or scale); skipped");
          continue;
        }
        auto keys = t.find("keys");
        if (keys == t.end() || !keys->is_array()) {
          err(label + ": 'keys' is not an array; skipped");
          continue;
        }
        for (size_t k = 0; k < keys->size(); ++k) {
          const json& kj = (*keys)[k];
          Keyframe key;
          // The order of these tests matters: contains() must hold before kj["value"], since
          // reading a missing key of a const json object is undefined.
          if (!kj.is_object() || !readTime(kj, "time", key.time) || !kj.contains("value") ||
              !readVec3(kj["value"], key.value)) {
            err(label + ": key " + std::to_string(k) + " needs a time and a value [x, y, z]; skipped");
            continue;
          }
          track.keys.push_back(key);
        }
        // AnimationTrack::sample searches by time and needs this order. The sort is stable, so two
        // keys at the same time keep their file order and can form a jump.
        std::stable_sort(track.keys.begin(), track.keys.end(),
                         [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
        // Dropping empty tracks here is what allows keys.back() in the length computation below.
        if (track.keys.empty()) {
          err(label + ": no usable keys; skipped");
          continue;
        }
        clip->tracks.push_back(std::move(track));
      }
  }

  if (auto it = j.find("events"); it != j.end()) {
    if (!it->is_array()) err("'events' is not an array; no events");
    else
      for (size_t i = 0; i < it->size(); ++i) {
        const json& e = (*it)[i];
        AnimationEvent ev;
        if (!e.is_object() || !e.contains("handler") || !e["handler"].is_string() ||
            e["handler"].get<std::string>().empty()) {
          err("event " + std::to_string(i) + " has no handler name; skipped");
          continue;
        }
        ev.handler = e["handler"].get<std::string>();
        if (!readTime(e, "time", ev.time)) {
          err("event '" + ev.handler + "' has no time; skipped");
          continue;
        }
        // The argument is optional, and a bad one does not cost the event. A fraction is cut off:
        // 2.7 is sent as 2.
        if (auto p = e.find("int"); p != e.end()) {
          if (p->is_number()) {
            ev.hasInt = true;
            ev.intValue = static_cast<int>(p->get<double>());
          } else {
            err("event '" + ev.handler + "': 'int' is not a number; sent without it");
          }
        }
        clip->events.push_back(std::move(ev));
      }
  }

  // Length: given, or else the last key or event.
  float last = 0;
  // Keys are sorted, so the last one is the latest. Starting from 0 gives a clip without keys or
  // events the length 0.
  for (auto& t : clip->tracks) last = std::max(last, t.keys.back().time);
  for (auto& e : clip->events) last = std::max(last, e.time);
  float len = 0;
  // A given length wins even when keys lie beyond it. With length 1 and keys at 0 and 2, playback
  // stops halfway between the two values.
  if (!readTime(j, "length", len) || len < 0) {
    err("'length' is missing or not a number of seconds; using " + std::to_string(last));
    len = last;
  }
  clip->length = len;
  // With length 2, an event at -0.5 moves to 0 and one at 2.4 moves to 2, so playback can still
  // reach both.
  for (auto& e : clip->events)
    if (e.time < 0 || e.time > len) {
      err("event '" + e.handler + "' at " + std::to_string(e.time) + " s lies outside the clip; moved to its edge");
      e.time = std::clamp(e.time, 0.0f, len);
    }
  // Sorted after clamping, so events moved to the same edge keep their file order. The playback
  // cursor walks this list by index and relies on ascending times.
  std::stable_sort(clip->events.begin(), clip->events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  return clip;
}

}  // namespace

// An empty track gives a default Vec3. The two edge tests also guarantee that the search below
// finds a key with another one before it.
Vec3 AnimationTrack::sample(float time) const {
  if (keys.empty()) return {};
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // Finds the first key strictly later than time. Keys at 1 and 3 with values 0 and 10, sampled at
  // 1.5, give f = 0.25 and the value 2.5. Among keys at equal times, the blend after them starts
  // from the last.
  auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *it;
  const Keyframe& a = *(it - 1);
  float span = b.time - a.time;
  float f = span > 0 ? (time - a.time) / span : 1.0f;
  return lerp(a.value, b.value, f);
}

std::shared_ptr<AnimationClip> AnimationClip::load(const std::string& path) {
  registerLoaders();
  return resources().load<AnimationClip>(path);
}

// Builds a new clip on each call, without the resource cache. A syntax error is reported under the
// base name, as the clip's own name cannot be read yet.
std::shared_ptr<AnimationClip> AnimationClip::parse(const std::string& text, const std::string& file) {
  JsonParse parsed = parseJson(text);
  if (!parsed) {
    log().error("animation clip {} (clip '{}'): {}", file, baseName(file), parsed.message);
    return nullptr;
  }
  return clipFromJson(parsed.value, file, baseName(file));
}

// The map's transparent comparator lets a string_view be looked up without building a string. The
// pointer is good only as long as the controller lives and keeps that state.
const AnimatorController::State* AnimatorController::find(std::string_view state) const {
  auto it = states.find(state);
  return it == states.end() ? nullptr : &it->second;
}

std::shared_ptr<AnimatorController> AnimatorController::load(const std::string& path) {
  registerLoaders();
  return resources().load<AnimatorController>(path);
}

// Gives null only when the text, its top object or 'states' is unusable. A state with a broken
// clip is still added, with a null clip, so it can be found and entered but moves nothing.
std::shared_ptr<AnimatorController> AnimatorController::parse(const std::string& text, const std::string& file) {
  registerLoaders();
  JsonParse parsed = parseJson(text);
  if (!parsed) {
    log().error("animator controller {}: {}", file, parsed.message);
    return nullptr;
  }
  const json& j = parsed.value;
  if (!j.is_object()) {
    log().error("animator controller {}: not a valid JSON object", file);
    return nullptr;
  }
  auto states = j.find("states");
  if (states == j.end() || !states->is_object()) {
    log().error("animator controller {}: 'states' is missing or not an object", file);
    return nullptr;
  }
  auto c = std::make_shared<AnimatorController>();
  c->path = file;
  for (auto it = states->begin(); it != states->end(); ++it) {
    AnimatorController::State s;
    s.name = it.key();
    const json& v = it.value();
    // A state may be a clip path, an object whose "clip" holds a path or an inline clip, or an
    // inline clip itself. An object without "clip" is therefore read as the clip.
    const json* clipJson = &v;
    if (v.is_object() && v.contains("clip")) clipJson = &v["clip"];
    if (clipJson->is_string()) {
      std::string clipPath = clipJson->get<std::string>();
      s.clip = AnimationClip::load(clipPath);
      if (!s.clip)
        log().error("animator controller {}: state '{}': clip '{}' could not be loaded; the state shows nothing", file,
                    s.name, clipPath);
    } else if (clipJson->is_object()) {
      // Inline clips carry the controller's file as their path, so only their names tell them
      // apart in messages.
      s.clip = clipFromJson(*clipJson, file, s.name);
    } else {
      log().error("animator controller {}: state '{}': expected a clip path or a clip object; the state shows nothing",
                  file, s.name);
    }
    // The key is copied before the state is moved from, because a pair builds its first member
    // before its second.
    c->states.emplace(s.name, std::move(s));
  }
  // Checked after the loop because it needs the finished state map. Without a valid default,
  // defaultState stays "" and an animator starts in no state.
  if (auto d = j.find("default"); d != j.end()) {
    if (d->is_string() && c->states.count(d->get<std::string>())) c->defaultState = d->get<std::string>();
    else log().error("animator controller {}: default state {} is not one of its states", file, jsonExcerpt(*d));
  }
  return c;
}

}  // namespace fh
