// Physics: one fixed step of a busy map (100 moving controllers, 300 static boxes, 100 triggers)
// and single controller moves in it. Goals: a step under 1 ms, a move under 20 µs.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace {

using namespace fh;

class Counter : public Component {
public:
  long n = 0;
  void onTriggerEnter(Collider&) override { ++n; }
  void onTriggerStay(Collider&) override { ++n; }
  void onTriggerExit(Collider&) override { ++n; }
};

struct Map {
  std::unique_ptr<Engine> engine;
  std::vector<CharacterController*> controllers;
  Physics* physics = nullptr;

  Map() {
    Engine::Options o;
    o.fixedDt = 1.0f / 60.0f;
    engine = std::make_unique<Engine>(o);
    auto box = [](Vec3 pos, Vec3 size, bool trigger) {
      GameObject* g = GameObject::create("box").get();
      g->transform().setPosition(pos);
      auto* c = g->addComponent<BoxCollider>();
      c->size = size;
      c->isTrigger = trigger;
      return g;
    };
    // 100 floor tiles of 6 x 6 (a 60 x 60 map) and 200 pillars.
    for (int x = 0; x < 10; ++x)
      for (int z = 0; z < 10; ++z) box({x * 6.0f, -0.5f, z * 6.0f}, {6, 1, 6}, false);
    for (int i = 0; i < 200; ++i) box({(i % 20) * 3.0f + 1.5f, 1, (i / 20) * 6.0f + 1.5f}, {0.8f, 2, 0.8f}, false);
    // 100 trap triggers, some with a character inside.
    for (int i = 0; i < 100; ++i) box({(i % 10) * 6.0f, 0.5f, (i / 10) * 6.0f}, {2, 1, 2}, true)->addComponent<Counter>();
    for (int i = 0; i < 100; ++i) {
      GameObject* g = GameObject::create("hero").get();
      g->transform().setPosition({(i % 10) * 6.0f + (i % 3) * 0.9f, 0.05f, (i / 10) * 6.0f});
      auto* c = g->addComponent<CharacterController>();
      c->center = {0, 1, 0};
      controllers.push_back(c);
    }
    physics = &Physics::instance();
    physics->simulateStep();
  }
};

void BM_PhysicsStep(benchmark::State& state) {
  Map map;
  float dx = 0.1f;
  for (auto _ : state) {
    // Every controller moved since the last step (as walking does).
    for (CharacterController* c : map.controllers) {
      Transform& t = c->transform();
      t.setPosition(t.position() + Vec3{dx, 0, 0});
    }
    dx = -dx;
    map.physics->simulateStep();
  }
  state.counters["colliders"] = static_cast<double>(map.physics->colliderCount());
  state.counters["contacts"] = static_cast<double>(map.physics->contactCount());
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

// A run step that slides along a pillar, then the fall step the game makes when not grounded.
void BM_ControllerMove(benchmark::State& state) {
  Map map;
  CharacterController* c = map.controllers[0];
  c->transform().setPosition({1.0f, 0.05f, 1.5f});
  int i = 0;
  for (auto _ : state) {
    if (i++ % 2 == 0) c->move({(i % 4 == 1) ? 0.12f : -0.12f, 0, 0.03f * ((i % 8 < 4) ? 1 : -1)});
    else c->move({0, -10, 0});
    benchmark::DoNotOptimize(c->isGrounded());
  }
}
BENCHMARK(BM_ControllerMove)->Unit(benchmark::kMicrosecond);

// A whole frame's physics: every controller walks and falls, then one step.
void BM_FrameOfHundredControllers(benchmark::State& state) {
  Map map;
  float dx = 0.08f;
  for (auto _ : state) {
    for (CharacterController* c : map.controllers) {
      c->move({dx, 0, 0.02f});
      if (!c->isGrounded()) c->move({0, -10, 0});
    }
    dx = -dx;
    map.physics->simulateStep();
  }
}
BENCHMARK(BM_FrameOfHundredControllers)->Unit(benchmark::kMicrosecond);

}  // namespace
