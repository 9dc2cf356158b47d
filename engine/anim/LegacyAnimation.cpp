/*
 * Plays one clip on a game object from a tick registered with the animation system. play() rewinds
 * the cursor, and each tick sends the clip's events before applying the pose. play() and stop()
 * also bump generation_, which tells a running tick that an event handler changed playback.
 */
#include "engine/anim/LegacyAnimation.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/core/log.h"

namespace fh {

FH_REGISTER_COMPONENT(LegacyAnimation)

void LegacyAnimation::onEnabled() {
  if (registered_) return;
  registered_ = true;
  AnimationSystem::get().add(*this, &LegacyAnimation::tickThunk);
}

void LegacyAnimation::start() {
  if (playAutomatically && !playing_) play();
}

bool LegacyAnimation::tickThunk(Component& c, float dt) {
  auto& a = static_cast<LegacyAnimation&>(c);
  if (!a.isActiveAndEnabled()) {
    // Cleared so that the next onEnabled() registers the tick again.
    a.registered_ = false;
    return false;
  }
  a.tick(dt);
  return true;
}

void LegacyAnimation::ensureClip() {
  // A failed load is remembered too: the same path is not tried again until clip changes.
  if (loaded_ && loadedPath_ == clip) return;
  loaded_ = true;
  loadedPath_ = clip;
  clip_ = clip.empty() ? nullptr : AnimationClip::load(clip);
}

void LegacyAnimation::play() {
  ensureClip();
  if (!clip_) {
    log().error("legacy animation on '{}': no clip loaded ('{}'); nothing plays", name(), clip);
    return;
  }
  cursor_.start(clip_);
  playing_ = true;
  ++generation_;
}

void LegacyAnimation::stop() {
  playing_ = false;
  ++generation_;
}

void LegacyAnimation::tick(float dt) {
  if (!playing_ || !cursor_.clip || !(dt > 0)) return;
  unsigned gen = generation_;
  GameObject& owner = gameObject();
  // Keeps the clip alive while events are sent, even if a handler restarts the cursor.
  std::shared_ptr<AnimationClip> c = cursor_.clip;
  detail::advance(cursor_, dt, [&](const AnimationEvent& e) {
    binder_.send(owner, *c, e);
    return generation_ == gen && alive();
  });
  if (!alive()) return;
  if (playing_ && cursor_.clip) binder_.apply(owner, cursor_.clip, cursor_.time);
  if (generation_ == gen && cursor_.finished) playing_ = false;
}

}  // namespace fh
