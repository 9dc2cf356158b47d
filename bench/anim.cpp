// One frame of the animation service with 200 animated characters whose clips raise events.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/core/resources.h"

namespace bench {

// Receives the clip events. The handler names in reflect() must match those in the run clip's
// JSON. onAtk() adds the event's int, which is 1 there, so each event of either kind adds one.
class StepCounter : public fh::Component {
  FH_COMPONENT(StepCounter, fh::Component)
public:
  long events = 0;
  void onFootStep() { ++events; }
  void onAtk(int v) { events += v; }
  static void reflect(fh::Reflect<StepCounter>& r) {
    r.handler("onFootStep", &StepCounter::onFootStep).handler("onAtk", &StepCounter::onAtk);
  }
};
FH_REGISTER_COMPONENT(StepCounter)

}  // namespace bench

namespace {

namespace fs = std::filesystem;

// A run clip (six parts, looping, three events per loop) and an attack clip, written to a
// temporary resource folder.
struct BenchResources {
  // The process id keeps benchmark runs going on at the same time out of each other's folder.
  fs::path root = fs::temp_directory_path() / ("fh-bench-anim-" + std::to_string(::getpid()));
  BenchResources() {
    fs::create_directories(root / "Anims/Bench");
    std::string tracks;
    const char* parts[] = {"body", "head", "armL", "armR", "legL", "legR"};
    for (int i = 0; i < 6; ++i) {
      if (i) tracks += ",";
      // Each part gets a rotation and a position track, 12 in all. The first and last keys are
      // equal, so the loop closes without a jump.
      tracks += std::string(R"({"path": ")") + parts[i] + R"(", "property": "rotation", "keys": [)" +
                R"({"time": 0, "value": [0, 0, 0]}, {"time": 0.25, "value": [30, 0, 5]}, {"time": 0.5, "value": [0, 0, 0]}]},)" +
                R"({"path": ")" + parts[i] + R"(", "property": "position", "keys": [)" +
                R"({"time": 0, "value": [0, 0, 0]}, {"time": 0.25, "value": [0, 0.2, 0]}, {"time": 0.5, "value": [0, 0, 0]}]})";
    }
    // The unnamed stream closes at the end of the statement, so the file is complete before
    // anything loads it.
    std::ofstream(root / "Anims/Bench/run.json")
        << R"({"name": "run", "length": 0.5, "loop": true, "tracks": [)" << tracks
        << R"(], "events": [{"time": 0, "handler": "onFootStep"}, {"time": 0.25, "handler": "onFootStep"},
                            {"time": 0.4, "handler": "onAtk", "int": 1}]})";
    std::ofstream(root / "Anims/Bench/Character.json")
        << R"({"default": "run", "states": {"run": "Anims/Bench/run"}})";
    fh::resources().pushFrontRoot(root);
  }
  ~BenchResources() {
    // The error_code form reports failure without a filesystem exception, which must not escape a
    // destructor.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

void BM_Animators200OneFrame(benchmark::State& state) {
  // Declared before the engine, so it is destroyed after it and the files outlast the engine.
  BenchResources res;
  fh::Engine::Options o;
  o.fixedDt = 1.0f / 60.0f;
  fh::Engine engine(o);
  std::vector<fh::Ref<fh::GameObject>> objs;
  std::vector<bench::StepCounter*> counters;
  for (int i = 0; i < 200; ++i) {
    auto c = fh::GameObject::create("enemy" + std::to_string(i));
    // These names must equal the track paths in the clip, since that is how a track finds its
    // part.
    for (const char* p : {"body", "head", "armL", "armR", "legL", "legR"}) fh::GameObject::create(p, c);
    counters.push_back(c->addComponent<bench::StepCounter>());
    auto* a = c->addComponent<fh::Animator>();
    a->setController("Anims/Bench/Character");
    // Speeds run from 0.8 to 1.2, so the 0.5 s loop lasts between about 0.63 and 0.42 s and the
    // characters drift out of step.
    a->setSpeed(0.8f + static_cast<float>(i % 9) * 0.05f);  // spread the events over the frames
    objs.push_back(c);
  }
  // Keeps first-frame work out of the timing. Its events are still counted, hence the + 1 on the
  // iterations below.
  engine.step(1.0f / 60.0f);
  for (auto _ : state) engine.step(1.0f / 60.0f);
  long events = 0;
  // The average speed is close to 1, so three events per 0.5 s loop come to about 0.1 per
  // character and frame, or some 20 for all 200.
  for (auto* c : counters) events += c->events;
  state.counters["events_per_frame"] =
      benchmark::Counter(static_cast<double>(events) / static_cast<double>(state.iterations() + 1));
}
BENCHMARK(BM_Animators200OneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
