#pragma once
// Playback shared by the animator and the legacy animation: a cursor through a clip that fires its
// events, the parts its tracks move, and the pose at a time.
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/object.h"

namespace fh::detail {

struct ClipCursor {
  std::shared_ptr<AnimationClip> clip;
  double time = 0;        // within the current loop
  size_t nextEvent = 0;   // first event of this pass not fired yet
  int loopsDone = 0;
  bool finished = false;  // a one-shot clip reached its end

  void start(std::shared_ptr<AnimationClip> c, double at = 0);
  float normalizedTime() const;
};

// Clip time is summed from float frame times: an event may be a hair ahead of the sum.
inline constexpr double kClipTimeEpsilon = 1e-5;

// Advances the cursor by delta seconds of clip time, calling fire for every event passed (events at
// the start of a pass and at the very end included, once per pass). fire returns false to stop at
// once (the owner switched state or went away); advance then returns false and leaves the cursor.
template <class Fire>
bool advance(ClipCursor& c, double delta, Fire&& fire) {
  constexpr double kEps = kClipTimeEpsilon;
  if (!c.clip || c.finished || !(delta > 0)) return true;
  std::shared_ptr<AnimationClip> clip = c.clip;  // the cursor may be restarted by an event
  const auto& events = clip->events;
  double len = clip->length;
  double end = c.time + delta;

  auto firePass = [&](double upTo) {
    while (c.nextEvent < events.size() && events[c.nextEvent].time <= upTo + kEps) {
      const AnimationEvent& e = events[c.nextEvent++];
      if (!fire(e)) return false;
    }
    return true;
  };

  if (!clip->loop || len <= kEps) {
    if (end >= len - kEps) end = len;
    c.time = end;
    bool reachedEnd = end >= len;
    if (reachedEnd) c.finished = true;
    if (!firePass(end)) return false;
    return true;
  }

  for (int guard = 0;; ++guard) {
    if (end < len - kEps) {
      c.time = end;
      return firePass(end);
    }
    c.time = len;
    if (!firePass(len)) return false;
    // A new pass begins: its events (one at 0 included) fire again.
    end = std::max(0.0, end - len);
    if (guard > 64) end = std::fmod(end, len);
    c.time = 0;
    c.nextEvent = 0;
    ++c.loopsDone;
  }
}

// One sampled value of a track, used for cross-fades.
struct PoseValue {
  Vec3 v;
  Quat q;
};

// The parts of one object moved by clips, and the problems already reported for it.
class PartBinder {
public:
  // The part per track of the clip (none where the object lacks it: reported once).
  const std::vector<Ref<GameObject>>& parts(GameObject& owner, const std::shared_ptr<AnimationClip>& clip);
  // Sends an event to the owner's components; reports once when none of them publishes it.
  void send(GameObject& owner, const AnimationClip& clip, const AnimationEvent& e);
  // The pose of the clip at a time, blended from `from` by weight w (from none: w = 1).
  void apply(GameObject& owner, const std::shared_ptr<AnimationClip>& clip, double time,
             const std::vector<PoseValue>* from = nullptr, float w = 1);
  // The current values of the parts the clip moves (start of a cross-fade).
  std::vector<PoseValue> snapshot(GameObject& owner, const std::shared_ptr<AnimationClip>& clip);

private:
  struct Binding {
    std::shared_ptr<AnimationClip> clip;
    std::vector<Ref<GameObject>> parts;
  };
  std::vector<Binding> bindings_;
  std::set<std::string> reported_;
};

}  // namespace fh::detail
