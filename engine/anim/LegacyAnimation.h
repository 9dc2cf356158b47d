#pragma once
// A single clip played on demand, for simple objects (debris, props) that need no controller.
// play() starts the clip from its start; a one-shot clip holds its last pose when it ends. Events
// are sent to the object's components as for the animator.
#include <memory>
#include <string>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/ClipPlayback.h"
#include "engine/core/reflect.h"

namespace fh {

class LegacyAnimation : public Component {
  FH_COMPONENT(LegacyAnimation, Component)
public:
  std::string clip;                // resource path of the clip
  bool playAutomatically = false;  // start when first enabled

  static void reflect(Reflect<LegacyAnimation>& r) {
    r.field("clip", &LegacyAnimation::clip)
        .field("playAutomatically", &LegacyAnimation::playAutomatically)
        .handler("play", &LegacyAnimation::play);
  }

  void play();
  void stop();
  bool isPlaying() const { return playing_; }
  std::string clipName() const { return clip_ ? clip_->name : std::string(); }

  void onEnabled() override;
  void start() override;

private:
  std::shared_ptr<AnimationClip> clip_;
  std::string loadedPath_;
  bool loaded_ = false;
  bool playing_ = false;
  bool registered_ = false;
  unsigned generation_ = 0;
  detail::ClipCursor cursor_;
  detail::PartBinder binder_;

  void ensureClip();
  void tick(float dt);
  static bool tickThunk(Component& c, float dt);
};

}  // namespace fh
