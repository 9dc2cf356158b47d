#pragma once
// Steps the animators and legacy animations in the animation phase of the frame (after tweens).
#include <memory>
#include <vector>

#include "engine/core/engine.h"

namespace fh {

class AnimationSystem : public System {
public:
  // Advances one component by dt; false when it is no longer live (it is then dropped).
  using TickFn = bool (*)(Component&, float dt);

  explicit AnimationSystem(Engine& engine);
  ~AnimationSystem() override;
  AnimationSystem(const AnimationSystem&) = delete;
  AnimationSystem& operator=(const AnimationSystem&) = delete;

  static AnimationSystem& get() { return Engine::current().service<AnimationSystem>(); }

  void add(Component& c, TickFn tick);
  void step(Engine& engine, float dt) override;
  size_t count() const { return entries_.size(); }

private:
  struct Entry {
    std::weak_ptr<Component> component;
    TickFn tick;
  };
  Engine& engine_;
  std::vector<Entry> entries_;
};

}  // namespace fh
