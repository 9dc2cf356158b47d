#pragma once
// The engine: the scene, the frame clock, the services (physics, tweens, renderer, ...) that
// register themselves for a phase of the frame, and the frame loop.
//
// Frame order: input -> physics steps -> first starts -> frame updates -> delayed calls ->
// tweens -> animators (events) -> end-of-frame destruction -> render.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/scene.h"

namespace fh {

enum class FramePhase { Input, Physics, Tween, Animation, LateUpdate, Render, Count };

class Engine;

// A per-frame service of the engine, stepped in its phase.
class System {
public:
  virtual ~System() = default;
  virtual void step(Engine& engine, float dt) = 0;
  // The game went to the background (true) or came back (false); no frame runs in between.
  virtual void suspended(Engine&, bool) {}
};

// Frame times in constant memory however long the run: a fixed histogram of 1 % wide buckets
// on a log scale from 1 us to 100 s. Count, mean, min and max are exact; a percentile is the
// middle of its bucket, within 0.5 % of the exact value (exact when all values are equal).
class FrameTimeHistogram {
public:
  void add(float ms);
  long count() const { return count_; }
  float mean() const { return count_ ? static_cast<float>(sum_ / static_cast<double>(count_)) : 0.0f; }
  float min() const { return count_ ? min_ : 0.0f; }
  float max() const { return count_ ? max_ : 0.0f; }
  // The value at rank round(p * (count - 1)) of the sorted values; 0 when empty.
  float percentile(float p) const;

  static constexpr float kLowestMs = 0.001f;
  static constexpr float kStep = 1.01f;
  static constexpr int kBuckets = 1852;  // kLowestMs * kStep^kBuckets > 100 s

private:
  std::array<uint32_t, kBuckets> buckets_{};
  long count_ = 0;
  double sum_ = 0;
  float min_ = 0, max_ = 0;
};

// The --stats summary. Off unless enabled: then the frame loop keeps nothing at all.
struct FrameStats {
  bool enabled = false;
  FrameTimeHistogram intervalMs;  // from the start of one frame to the start of the next
  FrameTimeHistogram workMs;      // the frame's work, without the wait for pacing or vsync
  std::string summary() const;    // the --stats text
};

// When a paced frame's wait ends (Engine::run without vsync): deadlines one period apart on a
// fixed grid from the first frame's start, so that oversleeping one wait shortens the next instead
// of slowing the rate. A frame that ends more than a period past its deadline starts a new grid
// there (no run of short frames to catch up).
std::chrono::steady_clock::time_point nextFrameDeadline(std::chrono::steady_clock::time_point previous,
                                                        std::chrono::steady_clock::time_point frameStart,
                                                        std::chrono::steady_clock::time_point now,
                                                        std::chrono::steady_clock::duration period);

// The display side of the loop: the SDL window, or nothing when headless.
class Platform {
public:
  virtual ~Platform() = default;
  virtual void pollEvents(Engine&) {}  // sets engine.quit() on a close request
  virtual void present(Engine&) {}
  virtual bool vsync() const { return false; }
  virtual bool headless() const { return true; }
  // The window is hidden or has lost the focus and the game should wait (a phone game stops in
  // the background). Never for headless runs.
  virtual bool suspended() const { return false; }
  // Sleeps until an event may have come in, at most `ms` milliseconds (while suspended).
  virtual void waitEvents(int ms);
};

class Engine {
public:
  struct Options {
    float fixedDt = 0;       // above 0: every frame advances by exactly this much
    bool pace = false;       // sleep to the target frame rate (windowed without vsync)
    int targetFrameRate = 60;
  };

  Engine();
  explicit Engine(Options options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& current();
  static bool exists();

  Scene& scene() { return scene_; }
  const Options& options() const { return options_; }

  // Services: one instance per type, made on first use and kept until the engine ends.
  // Looked up many times a frame: by a number each service type draws once, not by its type's name.
  template <class T>
  T& service() {
    const size_t slot = serviceSlot<T>();
    if (slot < services_.size() && services_[slot]) return *static_cast<T*>(services_[slot].get());
    auto s = std::make_shared<T>(*this);
    T& ref = *s;
    if (slot >= services_.size()) services_.resize(slot + 1);
    services_[slot] = std::static_pointer_cast<void>(s);
    serviceOrder_.push_back(std::static_pointer_cast<void>(s));
    return ref;
  }
  template <class T>
  T* findService() {
    const size_t slot = serviceSlot<T>();
    return slot < services_.size() ? static_cast<T*>(services_[slot].get()) : nullptr;
  }
  void addSystem(FramePhase phase, System* system);
  void removeSystem(System* system);

  void setPlatform(std::unique_ptr<Platform> p);
  Platform& platform() { return *platform_; }

  // One frame with the given frame time (already clamped by the caller).
  void step(float dt);
  // Runs frames until quit() or until maxFrames (0: no limit); measures or fixes frame time.
  // While the platform is suspended no frame runs and the clock stands still; the systems hear
  // of it (System::suspended), and the game goes on where it was when the platform comes back.
  void run(long maxFrames = 0);
  bool isSuspended() const { return suspended_; }
  void quit() { quit_ = true; }
  bool quitRequested() const { return quit_; }
  int exitCode() const { return exitCode_; }
  void setExitCode(int c) { exitCode_ = c; }

  // Frame clock.
  float deltaTime() const { return dt_; }
  double time() const { return time_; }
  long frameCount() const { return frames_; }
  double realtimeSinceStartup() const;
  int targetFrameRate() const { return options_.targetFrameRate; }
  void setTargetFrameRate(int fps) { options_.targetFrameRate = fps > 0 ? fps : 60; }
  void setFixedDt(float dt) { options_.fixedDt = dt; }

  FrameStats& stats() { return stats_; }
  // Called after every frame (script runner, tests); the name goes into the log when it throws.
  void addFrameListener(std::function<void(Engine&)> f, std::string name = "frame listener") {
    frameListeners_.push_back({std::move(name), std::move(f)});
  }

private:
  static size_t nextServiceSlot();
  template <class T>
  static size_t serviceSlot() {
    static const size_t slot = nextServiceSlot();
    return slot;
  }

  Options options_;
  Scene scene_;
  // By service slot (serviceSlot<T>()); empty where that type has no instance here.
  std::vector<std::shared_ptr<void>> services_;
  std::vector<std::shared_ptr<void>> serviceOrder_;
  std::vector<System*> systems_[static_cast<int>(FramePhase::Count)];
  std::vector<System*> phaseSystems_;  // those of the phase being run
  std::unique_ptr<Platform> platform_;
  struct FrameListener {
    std::string name;
    std::function<void(Engine&)> fn;
  };
  std::vector<FrameListener> frameListeners_;
  FrameStats stats_;
  float dt_ = 0;
  double time_ = 0;
  long frames_ = 0;
  bool quit_ = false;
  bool suspended_ = false;
  int exitCode_ = 0;
  std::chrono::steady_clock::time_point start_;
  Engine* previous_ = nullptr;
  void runPhase(FramePhase p, float dt);
  void setSuspended(bool suspended);
  // Runs f; anything it throws is logged with what() (the service, listener or call) and the
  // frame goes on.
  template <class F, class W>
  static void guarded(F&& f, W&& what);
};

// Frame-time access for components.
struct Time {
  static float deltaTime() { return Engine::current().deltaTime(); }
  static float time() { return static_cast<float>(Engine::current().time()); }
  static long frameCount() { return Engine::current().frameCount(); }
};

}  // namespace fh
