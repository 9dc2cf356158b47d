/*
 * Runs the frame loop and owns what it drives: the scene, the services and the platform. run()
 * polls the platform, picks the frame's time step, calls step() and presents, then sleeps until
 * the next deadline if pacing is on. step() fixes the order in which systems and scene work happen
 * within a frame. Engines can nest: each remembers the one that was current before it and restores
 * it when destroyed, so they must be destroyed in reverse order. Exceptions from systems,
 * listeners and the platform are logged and the loop goes on.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>

#include "engine/core/log.h"

namespace fh {

namespace {
Engine* g_engine = nullptr;

std::string line(const char* label, const FrameTimeHistogram& h) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s: mean=%.2f median=%.2f p99=%.2f max=%.2f\n", label, h.mean(), h.percentile(0.5f),
                h.percentile(0.99f), h.max());
  return buf;
}

// Buckets grow by the factor kStep, so the logarithm of ms over kLowestMs in that base is the
// index. The cap is applied before the cast, so a huge time lands in the last bucket.
int bucketOf(float ms) {
  if (!(ms > FrameTimeHistogram::kLowestMs)) return 0;  // NaN too
  const double i = std::log(static_cast<double>(ms) / FrameTimeHistogram::kLowestMs) / std::log(FrameTimeHistogram::kStep);
  return static_cast<int>(std::min(i, static_cast<double>(FrameTimeHistogram::kBuckets - 1)));
}

// The geometric middle of a bucket.
float bucketMiddle(int i) {
  return static_cast<float>(FrameTimeHistogram::kLowestMs * std::pow(FrameTimeHistogram::kStep, i + 0.5));
}
}  // namespace

void FrameTimeHistogram::add(float ms) {
  // A bad time is counted as 0 instead of dropped, so count() still matches the number of calls.
  if (!std::isfinite(ms) || ms < 0) ms = 0;
  ++buckets_[static_cast<size_t>(bucketOf(ms))];
  if (count_ == 0 || ms < min_) min_ = ms;
  if (count_ == 0 || ms > max_) max_ = ms;
  ++count_;
  sum_ += ms;
}

float FrameTimeHistogram::percentile(float p) const {
  if (count_ == 0) return 0;
  // Zero-based nearest rank: with 100 samples and p = 0.99, 98.01 + 0.5 is cut to 98, the 99th
  // smallest.
  const long rank = std::min(count_ - 1, static_cast<long>(static_cast<double>(p) * static_cast<double>(count_ - 1) + 0.5));
  long seen = 0;
  for (int i = 0; i < kBuckets; ++i) {
    seen += buckets_[static_cast<size_t>(i)];
    // A bucket's middle can lie outside what was measured. The clamp corrects that, and makes a
    // single sample come back exactly.
    if (seen > rank) return std::clamp(bucketMiddle(i), min_, max_);
  }
  return max_;
}

std::string FrameStats::summary() const {
  return "frames: " + std::to_string(workMs.count()) + "\n" + line("interval_ms", intervalMs) + line("work_ms", workMs);
}

Engine::Engine() : Engine(Options{}) {}

Engine::Engine(Options options) : options_(options), platform_(std::make_unique<Platform>()) {
  previous_ = g_engine;
  g_engine = this;
  Scene::makeCurrent(&scene_);
  start_ = std::chrono::steady_clock::now();
}

Engine::~Engine() {
  // The scene is cleared while the services still exist, since components may use them as they are
  // torn down.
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

size_t Engine::nextServiceSlot() {
  // One counter for the whole process, so a slot number is not handed out twice, even across
  // threads.
  static std::atomic<size_t> next{0};
  return next++;
}

// Systems are not owned here and run in the order they were added. One must be removed before it
// is destroyed.
void Engine::addSystem(FramePhase phase, System* system) { systems_[static_cast<int>(phase)].push_back(system); }

void Engine::removeSystem(System* system) {
  for (auto& list : systems_) list.erase(std::remove(list.begin(), list.end(), system), list.end());
}

void Platform::waitEvents(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Null brings back the plain Platform, so platform_ can be used without a check.
void Engine::setPlatform(std::unique_ptr<Platform> p) { platform_ = p ? std::move(p) : std::make_unique<Platform>(); }

// Nothing thrown by a service, a listener or the platform crosses the frame loop.
template <class F, class W>
void Engine::guarded(F&& f, W&& what) {
  // The label is a callable so that its text is built only when something was thrown.
  try {
    f();
  } catch (const std::exception& e) {
    log().error("exception in {}: {}", what(), e.what());
  } catch (...) {
    log().error("exception in {}: unknown exception", what());
  }
}

void Engine::runPhase(FramePhase p, float dt) {
  // A copy: a system may add or remove others (kept, with its room, from frame to frame).
  std::vector<System*>& list = phaseSystems_;
  // A system removed during the phase still gets its step from this copy, so it must outlive the
  // phase. A system must not run a phase itself, as that would replace the list being walked.
  list = systems_[static_cast<int>(p)];
  for (System* s : list)
    guarded([&] { s->step(*this, dt); }, [&] { return "the frame service " + typeName(typeid(*s)); });
}

void Engine::setSuspended(bool suspended) {
  // run() calls this on every pass, so only a real change is logged and passed on.
  if (suspended_ == suspended) return;
  suspended_ = suspended;
  log().info(suspended ? "the window went to the background: the game waits" : "the window is back: the game goes on");
  for (auto& list : systems_)
    for (System* s : std::vector(list))
      guarded([&] { s->suspended(*this, suspended); }, [&] { return "the frame service " + typeName(typeid(*s)); });
}

void Engine::step(float dt) {
  dt_ = dt;
  time_ += dt;
  ++frames_;
  scene_.advanceClock(time_);
  runPhase(FramePhase::Input, dt);
  runPhase(FramePhase::Physics, dt);
  // Starts come before updates, so a component's start() has run by its first update().
  scene_.runStarts();
  scene_.runUpdates();
  scene_.runInvokes();
  runPhase(FramePhase::Tween, dt);
  runPhase(FramePhase::Animation, dt);
  runPhase(FramePhase::LateUpdate, dt);
  // Destroyed objects go after the last game phase and before Render, so they are not drawn in
  // this frame.
  scene_.flushDestroyed();
  runPhase(FramePhase::Render, dt);
  for (auto& l : frameListeners_) guarded([&] { l.fn(*this); }, [&] { return "the " + l.name; });
}

std::chrono::steady_clock::time_point nextFrameDeadline(std::chrono::steady_clock::time_point previous,
                                                        std::chrono::steady_clock::time_point frameStart,
                                                        std::chrono::steady_clock::time_point now,
                                                        std::chrono::steady_clock::duration period) {
  // Counting from the previous deadline, not from now, keeps late wake-ups from adding up: with a
  // 16 ms period, a deadline of 100 is followed by 116.
  auto deadline = previous == std::chrono::steady_clock::time_point{} ? frameStart + period : previous + period;
  // More than one period late, the schedule restarts at now. With deadline 116 and period 16, now
  // = 125 keeps 116 and catches up, while now = 140 moves it to 140 and avoids a burst of frames.
  if (deadline + period < now) deadline = now;
  return deadline;
}

void Engine::run(long maxFrames) {
  using clock = std::chrono::steady_clock;
  auto last = clock::now();
  clock::time_point deadline{};  // of the last paced frame
  bool first = true;
  long done = 0;
  // A limit of 0 or less means no limit. Passes spent suspended do not count as frames.
  while (!quit_ && (maxFrames <= 0 || done < maxFrames)) {
    auto frameStart = clock::now();
    guarded([&] { platform_->pollEvents(*this); }, [] { return std::string("the platform's pollEvents"); });
    if (quit_) break;
    if (platform_->suspended()) {
      setSuspended(true);
      platform_->waitEvents(50);
      last = clock::now();  // the time away is neither frame time nor a frame interval
      continue;
    }
    setSuspended(false);

    float measured = std::chrono::duration<float>(frameStart - last).count();
    // Records the real interval between frame starts, before the cap below. The first frame has
    // none.
    if (stats_.enabled && !first) stats_.intervalMs.add(measured * 1000.0f);
    last = frameStart;
    float dt;
    // A fixed step wins even on the first frame. Otherwise the first frame, with nothing measured,
    // takes the nominal step (1/60 s at a target of 60), and later ones are capped: a 0.5 s stall
    // moves the game by 0.1 s.
    if (options_.fixedDt > 0) dt = options_.fixedDt;
    else if (first) dt = 1.0f / static_cast<float>(options_.targetFrameRate);
    else dt = std::min(measured, 0.1f);
    first = false;
    step(dt);
    guarded([&] { platform_->present(*this); }, [] { return std::string("the platform's present"); });
    auto workEnd = clock::now();
    // Covers polling, the step and presenting, but not the pacing sleep that follows.
    if (stats_.enabled) stats_.workMs.add(std::chrono::duration<float, std::milli>(workEnd - frameStart).count());
    ++done;

    // With vsync the platform already holds the frame rate, so a second wait here is skipped.
    if (options_.pace && !platform_->vsync()) {
      auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / options_.targetFrameRate));
      deadline = nextFrameDeadline(deadline, frameStart, clock::now(), period);
      std::this_thread::sleep_until(deadline);
    }
  }
}

}  // namespace fh
