/*
 * Plays controller states on an object by moving one clip cursor and applying its pose through the
 * part binder. Enabling registers the animator with AnimationSystem, whose step reaches tick
 * through tickThunk. State changes go through enter, which restarts the cursor and bumps
 * generation_; tick compares that number to notice that an event handler switched state in the
 * middle of a pass.
 */
#include "engine/anim/Animator.h"

#include <algorithm>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/log.h"

namespace fh {

FH_REGISTER_COMPONENT(Animator)

void Animator::onCreated() { ensureController(); }

// Disabling does not remove the entry at once, so enabling again before the next step must not add
// a second one, which would advance the clip twice per frame.
void Animator::onEnabled() {
  if (registered_) return;
  registered_ = true;
  AnimationSystem::get().add(*this, &Animator::tickThunk);
}

bool Animator::tickThunk(Component& c, float dt) {
  auto& a = static_cast<Animator&>(c);
  if (!a.isActiveAndEnabled()) {
    // Returning false drops the entry; the flag must be cleared with it, or onEnabled would never
    // register the animator again.
    a.registered_ = false;
    return false;
  }
  a.tick(dt);
  return true;
}

void Animator::setController(const std::string& path) {
  controller = path;
  ensureController();
}

const AnimatorController* Animator::controllerAsset() {
  ensureController();
  return ctrl_.get();
}

// Compares paths on each call, so assigning the controller field directly also takes effect on
// next use. A failed load is remembered too and is not retried every frame.
void Animator::ensureController() {
  if (loaded_ && loadedPath_ == controller) return;
  loaded_ = true;
  loadedPath_ = controller;
  ctrl_ = controller.empty() ? nullptr : AnimatorController::load(controller);
  reportedNoController_ = false;
  state_.clear();
  cursor_ = {};
  fading_ = false;
  ++generation_;
  if (ctrl_ && !ctrl_->defaultState.empty())
    if (const auto* s = ctrl_->find(ctrl_->defaultState)) enter(*s, 0);
}

const AnimatorController::State* Animator::findState(std::string_view state) {
  ensureController();
  if (!ctrl_) {
    if (!reportedNoController_) {
      reportedNoController_ = true;
      log().error("animator on '{}': no controller loaded ('{}'); cannot play '{}'", name(), controller, state);
    }
    return nullptr;
  }
  const auto* s = ctrl_->find(state);
  // insert reports whether the name is new, so each unknown state is logged once per animator.
  if (!s && reportedStates_.insert(std::string(state)).second)
    log().error("animator controller {}: no state '{}' (animator on '{}')", ctrl_->path, state, name());
  return s;
}

bool Animator::hasState(std::string_view state) {
  ensureController();
  return ctrl_ && ctrl_->find(state);
}

void Animator::enter(const AnimatorController::State& s, float normalizedTime) {
  state_ = s.name;
  // On a 2 s clip, 1.25 gives 2.5 s, which the cursor wraps to 0.5 s if the clip loops. Negative
  // values start at 0.
  double at = s.clip ? static_cast<double>(std::max(0.0f, normalizedTime)) * s.clip->length : 0;
  cursor_.start(s.clip, at);
  fading_ = false;
  fadeFrom_.clear();
  ++generation_;
}

void Animator::play(std::string_view state) {
  const auto* s = findState(state);
  if (!s) return;
  if (state_ == s->name) return;  // continues (a running fade into it too)
  enter(*s, 0);
}

void Animator::play(std::string_view state, float normalizedTime) {
  if (const auto* s = findState(state)) enter(*s, normalizedTime);
}

void Animator::crossFade(std::string_view state, float duration) {
  const auto* s = findState(state);
  if (!s) return;
  if (state_ == s->name) return;
  std::vector<detail::PoseValue> from;
  // Captured per track of the new clip, so entry i matches its track i. It reads the live
  // transforms, so a fade that interrupts another starts from the blended pose.
  if (s->clip) from = binder_.snapshot(gameObject(), s->clip);
  enter(*s, 0);
  // Set after enter, which clears the fade fields. A duration of 0 or less leaves a plain cut.
  if (duration > 0 && s->clip) {
    fading_ = true;
    fadeElapsed_ = 0;
    fadeDuration_ = duration;
    fadeFrom_ = std::move(from);
  }
}

std::string Animator::currentClipName() const { return cursor_.clip ? cursor_.clip->name : std::string(); }

void Animator::tick(float dt) {
  ensureController();
  if (!cursor_.clip) return;
  double delta = static_cast<double>(dt) * speed;
  if (!(delta > 0)) return;  // frozen

  unsigned gen = generation_;
  GameObject& owner = gameObject();
  // Holds the clip whose events are being fired, since a handler may replace the one in the
  // cursor.
  std::shared_ptr<AnimationClip> clip = cursor_.clip;
  detail::advance(cursor_, delta, [&](const AnimationEvent& e) {
    binder_.send(owner, *clip, e);
    return generation_ == gen && alive();
  });
  if (!alive() || !cursor_.clip) return;
  if (generation_ != gen) {  // an event switched state: show the new one's first pose
    binder_.apply(owner, cursor_.clip, cursor_.time);
    return;
  }
  if (fading_) {
    fadeElapsed_ += delta;
    // After 0.1 s of a 0.4 s fade the new clip has weight 0.25.
    float w = static_cast<float>(std::min(1.0, fadeElapsed_ / fadeDuration_));
    binder_.apply(owner, cursor_.clip, cursor_.time, &fadeFrom_, w);
    if (w >= 1) {
      fading_ = false;
      fadeFrom_.clear();
    }
  } else {
    binder_.apply(owner, cursor_.clip, cursor_.time);
  }
}

}  // namespace fh
