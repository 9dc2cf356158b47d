// Heap blocks taken by one steady headless battle frame: the shipped battle world, the
// invulnerable warrior running round in circles (as the joystick tells it) and 20 melee enemies
// chasing and striking it (nothing is made or torn down). Every operator new of the program is counted
// while the frame runs; the goal is none. A second figure is a fighting frame (the hero stands
// and strikes back), whose damage numbers and hit effects are new objects.
//   build/bench/fh_bench_alloc
//   FH_ALLOC_TRACE=1 build/bench/fh_bench_alloc --benchmark_filter=Steady   (where they come from)
#include <benchmark/benchmark.h>
#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "engine/core/prefab.h"
#include "game/battle/HeroScript.h"
#include "game/enemies/EnemyScript.h"
#include "support/BenchBattle.h"

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_blocks{0};
bool g_trace = false;

void counted() {
  if (!g_counting.load(std::memory_order_relaxed)) return;
  g_blocks.fetch_add(1, std::memory_order_relaxed);
  if (g_trace) {
    g_counting = false;  // backtrace() may allocate
    void* frames[24];
    const int n = backtrace(frames, 24);
    const char line[] = "--- heap block taken in the frame:\n";
    (void)!write(2, line, sizeof line - 1);
    backtrace_symbols_fd(frames + 1, n - 1, 2);
    g_counting = true;
  }
}

void* take(std::size_t n) {
  counted();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

void* takeAligned(std::size_t n, std::align_val_t a) {
  counted();
  const std::size_t align = static_cast<std::size_t>(a);
  if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t n) { return take(n); }
void* operator new[](std::size_t n) { return take(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  counted();
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  counted();
  return std::malloc(n ? n : 1);
}
void* operator new(std::size_t n, std::align_val_t a) { return takeAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return takeAligned(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

using namespace fh;

namespace {

using bench::kDt;

const char* const kMeleeKinds[] = {"Bat", "Spider1", "Spider2", "Ghost1"};

struct Chase : bench::BenchBattle {
  GameObject* enemys = nullptr;
  float bearing = 0;

  explicit Chase(bool running) : BenchBattle("alloc", 2) {
    if (!ready()) return;
    enemys = game->curMapObj->findChild("enemys");
    for (size_t i = 0; i < enemys->childCount(); ++i) GameObject::destroy(enemys->child(i));  // the map's own
    const Vec3 c = hero->transform().position();
    for (int i = 0; i < 20; ++i) {
      const float a = static_cast<float>(i) * (2 * kPi / 20);
      const float ring = i % 2 ? 4.0f : 2.5f;
      auto e = Prefab::instantiate(std::string("Prefabs/Enemys/") + kMeleeKinds[i % 4], enemys);
      if (e) e->transform().setPosition({c.x + ring * std::cos(a), 0, c.z + ring * std::sin(a)});
    }
    for (int i = 0; i < 600; ++i) {  // everyone has started, closed in, and every clip has played
      frame(running);
      engine->step(kDt);
    }
  }

  // Before each frame: the joystick pushed round a slow circle (what it tells the hero), or
  // left alone.
  void frame(bool running) {
    for (auto& e : EnemyManager::list)
      if (e)
        if (auto* s = e->getComponent<EnemyScript>()) s->cur_hp = 1000000;  // blows land but never kill
    if (!running) return;
    bearing = std::fmod(bearing + 1.5f, 360.0f);
    hero->onRockerMove(bearing);
  }
};

void measure(benchmark::State& state, bool running) {
  Chase c(running);
  if (!c.ready()) {
    state.SkipWithError("the battle could not be set up");
    return;
  }
  g_trace = running && std::getenv("FH_ALLOC_TRACE") != nullptr;
  long total = 0, worst = 0, frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    c.frame(running);
    g_blocks = 0;
    state.ResumeTiming();
    g_counting = true;  // the frame only, not the timer's own bookkeeping
    c.engine->step(kDt);
    g_counting = false;
    state.PauseTiming();
    total += g_blocks;
    worst = std::max(worst, g_blocks.load());
    ++frames;
    state.ResumeTiming();
  }
  state.counters["blocks_per_frame"] = frames ? static_cast<double>(total) / static_cast<double>(frames) : 0;
  state.counters["worst_frame_blocks"] = static_cast<double>(worst);
}

void BM_SteadyFrameAllocations(benchmark::State& state) { measure(state, true); }
void BM_FightingFrameAllocations(benchmark::State& state) { measure(state, false); }

BENCHMARK(BM_SteadyFrameAllocations)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FightingFrameAllocations)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace
