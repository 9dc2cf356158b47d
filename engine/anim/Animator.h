#pragma once
// The animator: plays the states of a controller (resource "Anims/...") on one base layer, moves
// the child parts of its object and sends the clips' events to the object's components.
//
// Timing: the animator advances by frame time x speed in the animation phase of every frame it is
// active and enabled, the frame in which a state was started included. Events fire when playback
// passes their time, once per pass: an event at 0 when the state starts, one at the very end of a
// clip when it gets there, and a looping clip's events again on every loop. Speed 0 (or below)
// freezes the pose and fires nothing; the events wait until the speed returns.
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/ClipPlayback.h"
#include "engine/core/reflect.h"

namespace fh {

class Animator : public Component {
  FH_COMPONENT(Animator, Component)
public:
  std::string controller;  // resource path of the controller
  float speed = 1;

  static void reflect(Reflect<Animator>& r) {
    r.field("controller", &Animator::controller).field("speed", &Animator::speed);
  }

  // Switches to the state; a state that already plays (or is being faded into) just continues.
  void play(std::string_view state);
  // Restarts the state at a point of its clip (0 = its start) even when it already plays.
  void play(std::string_view state, float normalizedTime);
  void playFromStart(std::string_view state) { play(state, 0.0f); }
  // Starts the state from its start and blends from the current pose to it over `duration`
  // seconds of playback time. A state that already plays continues.
  void crossFade(std::string_view state, float duration);

  void setSpeed(float s) { speed = s; }
  float getSpeed() const { return speed; }

  // The state playing ("" for none) and the name of its clip on the base layer ("" for none).
  // During a cross-fade both are those of the state being faded into.
  const std::string& currentStateName() const { return state_; }
  std::string currentClipName() const;
  bool isInTransition() const { return fading_; }
  // Loops done plus the fraction of the current one; a finished one-shot clip reads 1.
  float normalizedTime() const { return cursor_.normalizedTime(); }
  bool hasState(std::string_view state);

  // The loaded controller (none when the path is empty or the file is broken).
  const AnimatorController* controllerAsset();
  void setController(const std::string& path);

  void onCreated() override;
  void onEnabled() override;

private:
  std::shared_ptr<AnimatorController> ctrl_;
  std::string loadedPath_;
  bool loaded_ = false;
  bool registered_ = false;
  std::string state_;
  detail::ClipCursor cursor_;
  detail::PartBinder binder_;
  unsigned generation_ = 0;  // bumped on every state change, so an event can end a pass
  bool fading_ = false;
  double fadeElapsed_ = 0, fadeDuration_ = 0;
  std::vector<detail::PoseValue> fadeFrom_;
  std::set<std::string, std::less<>> reportedStates_;
  bool reportedNoController_ = false;

  void ensureController();
  const AnimatorController::State* findState(std::string_view state);
  void enter(const AnimatorController::State& s, float normalizedTime);
  void tick(float dt);
  static bool tickThunk(Component& c, float dt);
};

}  // namespace fh
