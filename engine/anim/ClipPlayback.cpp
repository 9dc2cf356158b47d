/*
 * Places a cursor in a clip, and connects the clip's tracks and events to a real object.
 * PartBinder resolves track paths to parts once per clip and reuses the result for snapshot and
 * apply, both of which index parts and pose values by track number. Missing parts and unhandled
 * events are logged once per binder and do not stop the rest of the clip.
 */
#include "engine/anim/ClipPlayback.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/value.h"

namespace fh::detail {

void ClipCursor::start(std::shared_ptr<AnimationClip> c, double at) {
  clip = std::move(c);
  time = 0;
  nextEvent = 0;
  loopsDone = 0;
  finished = false;
  // Starting at 0 leaves nextEvent at the first event, so one at time 0 still fires.
  if (!clip || at <= 0) return;
  double len = clip->length;
  // Starting at 2.5 s in a 1 s clip gives 0.5 when it loops and 1 when it does not. Whole loops
  // skipped this way are not added to loopsDone.
  time = clip->loop && len > kClipTimeEpsilon ? std::fmod(at, len) : std::min(at, len);
  // Events before the starting point are skipped; one exactly at it fires.
  while (nextEvent < clip->events.size() && clip->events[nextEvent].time < time - kClipTimeEpsilon) ++nextEvent;
}

// A looping 2 s clip with two loops done and time 0.5 reads 2.25. Clips of length 0 are handled
// first to avoid dividing by zero.
float ClipCursor::normalizedTime() const {
  if (!clip || clip->length <= 0) return finished ? 1.0f : 0.0f;
  if (!clip->loop) return static_cast<float>(std::min(1.0, time / clip->length));
  return static_cast<float>(loopsDone + time / clip->length);
}

// The reference points into bindings_ and may dangle once another clip is bound. The list has one
// slot per track, empty ones included, to keep the indexes aligned.
const std::vector<Ref<GameObject>>& PartBinder::parts(GameObject& owner, const std::shared_ptr<AnimationClip>& clip) {
  for (auto& b : bindings_)
    if (b.clip == clip) return b.parts;
  Binding b;
  b.clip = clip;
  b.parts.reserve(clip->tracks.size());
  for (auto& t : clip->tracks) {
    GameObject* part = t.path.empty() ? &owner : owner.findChild(t.path);
    if (!part) {
      std::string key = clip->path + "|" + clip->name + "|part|" + t.path;
      if (reported_.insert(key).second)
        log().error("animation clip {} (clip '{}'): object '{}' has no part '{}'; that track is skipped", clip->path,
                    clip->name, owner.name(), t.path);
      b.parts.emplace_back();
    } else {
      b.parts.push_back(part->ref());
    }
  }
  bindings_.push_back(std::move(b));
  return bindings_.back().parts;
}

void PartBinder::send(GameObject& owner, const AnimationClip& clip, const AnimationEvent& e) {
  int n = e.hasInt ? owner.sendMessage(e.handler, Value(e.intValue)) : owner.sendMessage(e.handler);
  if (n > 0) return;
  std::string key = clip.path + "|" + clip.name + "|event|" + e.handler;
  if (reported_.insert(key).second)
    log().error("animation clip {} (clip '{}'): no component on '{}' publishes the event handler '{}'", clip.path,
                clip.name, owner.name(), e.handler);
}

void PartBinder::apply(GameObject& owner, const std::shared_ptr<AnimationClip>& clip, double time,
                       const std::vector<PoseValue>* from, float w) {
  const auto& ps = parts(owner, clip);
  float t = static_cast<float>(time);
  // A snapshot of a different size cannot be matched to the tracks, so the pose is then applied
  // unblended.
  bool blend = from && w < 1 && from->size() == clip->tracks.size();
  for (size_t i = 0; i < clip->tracks.size(); ++i) {
    GameObject* part = ps[i].get();
    if (!part) continue;
    const AnimationTrack& track = clip->tracks[i];
    Vec3 v = track.sample(t);
    Transform& tr = part->transform();
    switch (track.property) {
      case TrackProperty::Position: tr.setLocalPosition(blend ? lerp((*from)[i].v, v, w) : v); break;
      case TrackProperty::Scale: tr.setLocalScale(blend ? lerp((*from)[i].v, v, w) : v); break;
      case TrackProperty::Rotation: {
        // Keys hold Euler angles, but the blend runs between quaternions, matching the rotation
        // that snapshot stored.
        Quat q = Quat::euler(v);
        tr.setLocalRotation(blend ? Quat::slerp((*from)[i].q, q, w) : q);
        break;
      }
    }
  }
}

std::vector<PoseValue> PartBinder::snapshot(GameObject& owner, const std::shared_ptr<AnimationClip>& clip) {
  const auto& ps = parts(owner, clip);
  // Slots of missing parts keep default values, so later entries still line up with their tracks.
  std::vector<PoseValue> out(clip->tracks.size());
  for (size_t i = 0; i < clip->tracks.size(); ++i) {
    GameObject* part = ps[i].get();
    if (!part) continue;
    Transform& tr = part->transform();
    switch (clip->tracks[i].property) {
      case TrackProperty::Position: out[i].v = tr.localPosition(); break;
      case TrackProperty::Scale: out[i].v = tr.localScale(); break;
      case TrackProperty::Rotation: out[i].q = tr.localRotation(); break;
    }
  }
  return out;
}

}  // namespace fh::detail
