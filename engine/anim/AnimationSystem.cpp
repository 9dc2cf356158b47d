/*
 * Ticks registered components in the animation phase and drops those that are gone, not alive or
 * whose tick returns false; weak pointers mean registration keeps no component alive.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>

namespace fh {

AnimationSystem::AnimationSystem(Engine& engine) : engine_(engine) { engine_.addSystem(FramePhase::Animation, this); }

AnimationSystem::~AnimationSystem() { engine_.removeSystem(this); }

void AnimationSystem::add(Component& c, TickFn tick) { entries_.push_back({c.weak_from_this(), tick}); }

void AnimationSystem::step(Engine&, float dt) {
  // Animators enabled by an event during this phase start with the next frame.
  size_t n = entries_.size();
  bool drop = false;
  for (size_t i = 0; i < n; ++i) {
    std::shared_ptr<Component> c = entries_[i].component.lock();
    bool keep = c && c->alive() && entries_[i].tick(*c, dt);
    if (!keep) {
      // Only marked here and erased after the loop, so indexes stay valid while a tick may append
      // entries.
      entries_[i].tick = nullptr;
      drop = true;
    }
  }
  if (drop) std::erase_if(entries_, [](const Entry& e) { return e.tick == nullptr; });
}

}  // namespace fh
