#include "engine/core/engine.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "engine/core/log.h"

namespace fh {

namespace {
Engine* g_engine = nullptr;

float percentile(std::vector<float> v, float p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * static_cast<float>(v.size() - 1) + 0.5f);
  return v[std::min(i, v.size() - 1)];
}

std::string line(const char* label, const std::vector<float>& v) {
  float mean = 0, mx = 0;
  for (float x : v) {
    mean += x;
    mx = std::max(mx, x);
  }
  if (!v.empty()) mean /= static_cast<float>(v.size());
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s: mean=%.2f median=%.2f p99=%.2f max=%.2f\n", label, mean, percentile(v, 0.5f),
                percentile(v, 0.99f), mx);
  return buf;
}
}  // namespace

std::string FrameStats::summary() const {
  return "frames: " + std::to_string(workMs.size()) + "\n" + line("interval_ms", intervalMs) + line("work_ms", workMs);
}

Engine::Engine() : Engine(Options{}) {}

Engine::Engine(Options options) : options_(options), platform_(std::make_unique<Platform>()) {
  previous_ = g_engine;
  g_engine = this;
  Scene::makeCurrent(&scene_);
  start_ = std::chrono::steady_clock::now();
}

Engine::~Engine() {
  scene_.clearAll();
  // Services go in the reverse order of their making: drop the lookup first, so that the
  // ordered list holds the last reference to each.
  services_.clear();
  while (!serviceOrder_.empty()) serviceOrder_.pop_back();
  g_engine = previous_;
  Scene::makeCurrent(previous_ ? &previous_->scene_ : nullptr);
}

Engine& Engine::current() {
  if (!g_engine) {
    // Code running outside any engine (a tool, a unit test of one component) gets a quiet one.
    static Engine fallback;
    static bool warned = false;
    if (!warned) {
      warned = true;
      log().warn("no engine running: using a fallback engine");
    }
    return fallback;
  }
  return *g_engine;
}

bool Engine::exists() { return g_engine != nullptr; }

double Engine::realtimeSinceStartup() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void Engine::addSystem(FramePhase phase, System* system) { systems_[static_cast<int>(phase)].push_back(system); }

void Engine::removeSystem(System* system) {
  for (auto& list : systems_) list.erase(std::remove(list.begin(), list.end(), system), list.end());
}

void Engine::setPlatform(std::unique_ptr<Platform> p) { platform_ = p ? std::move(p) : std::make_unique<Platform>(); }

void Engine::runPhase(FramePhase p, float dt) {
  // A copy: a system may add or remove others (kept, with its room, from frame to frame).
  std::vector<System*>& list = phaseSystems_;
  list = systems_[static_cast<int>(p)];
  for (System* s : list) {
    try {
      s->step(*this, dt);
    } catch (const std::exception& e) {
      log().error("exception in a frame service: {}", e.what());
    }
  }
}

void Engine::step(float dt) {
  dt_ = dt;
  time_ += dt;
  ++frames_;
  runPhase(FramePhase::Input, dt);
  runPhase(FramePhase::Physics, dt);
  scene_.runStarts();
  scene_.runUpdates();
  scene_.runInvokes(time_);
  runPhase(FramePhase::Tween, dt);
  runPhase(FramePhase::Animation, dt);
  runPhase(FramePhase::LateUpdate, dt);
  scene_.flushDestroyed();
  runPhase(FramePhase::Render, dt);
  for (auto& f : frameListeners_) f(*this);
}

void Engine::run(long maxFrames) {
  using clock = std::chrono::steady_clock;
  auto last = clock::now();
  bool first = true;
  long done = 0;
  while (!quit_ && (maxFrames <= 0 || done < maxFrames)) {
    auto frameStart = clock::now();
    float measured = std::chrono::duration<float>(frameStart - last).count();
    if (!first) stats_.intervalMs.push_back(measured * 1000.0f);
    last = frameStart;
    float dt;
    if (options_.fixedDt > 0) dt = options_.fixedDt;
    else if (first) dt = 1.0f / static_cast<float>(options_.targetFrameRate);
    else dt = std::min(measured, 0.1f);
    first = false;

    platform_->pollEvents(*this);
    if (quit_) break;
    step(dt);
    platform_->present(*this);
    auto workEnd = clock::now();
    stats_.workMs.push_back(std::chrono::duration<float, std::milli>(workEnd - frameStart).count());
    ++done;

    if (options_.pace && !platform_->vsync()) {
      auto target = frameStart + std::chrono::duration_cast<clock::duration>(
                                     std::chrono::duration<double>(1.0 / options_.targetFrameRate));
      std::this_thread::sleep_until(target);
    }
  }
}

}  // namespace fh
