// Engine core: template copies, frame updates, delayed calls, end-of-frame destruction.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/prefab.h"
#include "engine/core/reflect.h"

using namespace fh;

namespace {

// Light component that gives the benchmarks something to update and to call back. It is registered
// because the template JSON below names it as a type, and speed is reflected so that the JSON can
// set it.
class BenchMover : public Component {
  FH_COMPONENT(BenchMover, Component)
public:
  float speed = 1;
  int ticks = 0;
  void update() override { transform().setLocalPosition(transform().localPosition() + Vec3{speed * Time::deltaTime(), 0, 0}); }
  void onInvokeTick() { ++ticks; }
  static void reflect(Reflect<BenchMover>& r) {
    r.field("speed", &BenchMover::speed).handler("onInvokeTick", &BenchMover::onInvokeTick);
  }
};
FH_REGISTER_COMPONENT(BenchMover)

// A template of 1 + 299 objects: 15 groups of 19 children with a nested level, each with a component.
std::shared_ptr<Template> bigTemplate() {
  nlohmann::json root = {{"name", "Big"}, {"children", nlohmann::json::array()}};
  int count = 1;
  // count includes the root and is shared by both loops, and the cap trims the last group: 14 full
  // groups bring it to 281, the 15th makes 282, and 18 children fill it to 300.
  for (int g = 0; g < 15 && count < 300; ++g) {
    nlohmann::json group = {{"name", "g" + std::to_string(g)},
                            {"transform", {{"position", {g, 0, 0}}}},
                            {"components", {{{"type", "BenchMover"}, {"speed", 2}}}},
                            {"children", nlohmann::json::array()}};
    ++count;
    for (int c = 0; c < 19 && count < 300; ++c, ++count)
      group["children"].push_back({{"name", "c" + std::to_string(c)},
                                   {"transform", {{"position", {0, c, 0}}, {"rotation", {0, c * 10, 0}}}},
                                   {"components", {{{"type", "BenchMover"}}}}});
    root["children"].push_back(group);
  }
  // Goes through text, so the template is parsed as a loaded one would be. The caller does this
  // once, before its timed loop.
  return Prefab::parse(root.dump(), "bench/Big");
}

void BM_Instantiate300ObjectTemplate(benchmark::State& state) {
  Engine engine(Engine::Options{1.0f / 60});
  auto t = bigTemplate();
  for (auto _ : state) {
    auto copy = Prefab::instantiate(*t);
    benchmark::DoNotOptimize(copy.get());
    state.PauseTiming();
    // destroy() only marks the copy; flushDestroyed() removes it. Both run with the clock stopped,
    // so only instantiation is timed and copies don't pile up from one iteration to the next.
    GameObject::destroy(copy);
    engine.scene().flushDestroyed();
    state.ResumeTiming();
  }
  // A fixed figure that has to be changed together with the cap in bigTemplate().
  state.counters["objects"] = static_cast<double>(300);
}
BENCHMARK(BM_Instantiate300ObjectTemplate)->Unit(benchmark::kMicrosecond);

void BM_FrameWith2000Components(benchmark::State& state) {
  Engine engine(Engine::Options{1.0f / 60});
  for (int i = 0; i < 2000; ++i) GameObject::create("m" + std::to_string(i))->addComponent<BenchMover>();
  // Takes the components through their first frame, so the loop times only settled ones.
  engine.step(1.0f / 60);
  for (auto _ : state) engine.step(1.0f / 60);
}
BENCHMARK(BM_FrameWith2000Components)->Unit(benchmark::kMicrosecond);

void BM_FrameWith10000PendingDelayedCalls(benchmark::State& state) {
  Engine engine(Engine::Options{1.0f / 60});
  auto* c = GameObject::create("timers")->addComponent<BenchMover>();
  // Due after ten million seconds or more, some 600 million steps away, so none fires during the
  // run. Floats of this size still hold whole numbers exactly, so all the due times differ.
  for (int i = 0; i < 10000; ++i) c->invoke("onInvokeTick", 1.0e7f + static_cast<float>(i));
  // A handful fire every frame, the rest wait.
  c->invokeRepeating("onInvokeTick", 0, 0);
  for (auto _ : state) engine.step(1.0f / 60);
  state.counters["pending"] = static_cast<double>(engine.scene().pendingInvokeCount());
}
BENCHMARK(BM_FrameWith10000PendingDelayedCalls)->Unit(benchmark::kMicrosecond);

void BM_Destroy1000ObjectsAtEndOfFrame(benchmark::State& state) {
  Engine engine(Engine::Options{1.0f / 60});
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Ref<GameObject>> objs;
    for (int i = 0; i < 1000; ++i) {
      auto o = GameObject::create("d");
      o->addComponent<BenchMover>();
      objs.push_back(o);
    }
    // One frame lets the components start, so that what gets destroyed is in normal running state.
    engine.step(1.0f / 60);
    for (auto& o : objs) GameObject::destroy(o);
    state.ResumeTiming();
    // The timed part: the 1000 objects marked above are torn down here. objs still holds
    // references, which are released at the end of the iteration with the clock running.
    engine.scene().flushDestroyed();
  }
}
BENCHMARK(BM_Destroy1000ObjectsAtEndOfFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
