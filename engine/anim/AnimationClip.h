#pragma once
// Animation data: clips (tracks that move child parts, and events) and controllers (state names to
// clips), loaded as JSON resources under "Anims/". The format is in engine/anim/README.md.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace fh {

enum class TrackProperty { Position, Rotation, Scale };  // local values; rotation as Euler degrees

struct Keyframe {
  float time = 0;
  Vec3 value;
};

struct AnimationTrack {
  std::string path;  // child part from the animated object ("" is the object itself)
  TrackProperty property = TrackProperty::Position;
  std::vector<Keyframe> keys;  // sorted by time
  // Linear between keys; held before the first and after the last.
  Vec3 sample(float time) const;
};

struct AnimationEvent {
  float time = 0;
  std::string handler;  // a published handler name of the object's components
  bool hasInt = false;
  int intValue = 0;
};

struct AnimationClip {
  std::string path;  // resource path (or the file name for inline clips), for messages
  std::string name;
  float length = 0;
  bool loop = false;
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;  // sorted by time, file order among equal times

  // The clip at a resource path ("Anims/Hero/attack"), cached; none after a log error.
  static std::shared_ptr<AnimationClip> load(const std::string& path);
  // Parses clip JSON text; a broken part is skipped with a log error naming the file, the clip and
  // the name of the part; none when the whole text is unusable.
  static std::shared_ptr<AnimationClip> parse(const std::string& text, const std::string& file);
};

struct AnimatorController {
  struct State {
    std::string name;
    std::shared_ptr<AnimationClip> clip;  // none when its clip could not be loaded
  };
  std::string path;
  std::string defaultState;  // "" for none
  std::map<std::string, State, std::less<>> states;

  const State* find(std::string_view state) const;

  static std::shared_ptr<AnimatorController> load(const std::string& path);
  static std::shared_ptr<AnimatorController> parse(const std::string& text, const std::string& file);
};

}  // namespace fh
