#pragma once
// The engine: the scene, the frame clock, the services (physics, tweens, renderer, ...) that
// register themselves for a phase of the frame, and the frame loop.
//
// Frame order: input -> physics steps -> first starts -> frame updates -> delayed calls ->
// tweens -> animators (events) -> end-of-frame destruction -> render.
#include <chrono>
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
};

struct FrameStats {
  std::vector<float> intervalMs;  // from the start of one frame to the start of the next
  std::vector<float> workMs;      // the frame's work, without the wait for pacing or vsync
  std::string summary() const;    // the --stats text
};

// The display side of the loop: the SDL window, or nothing when headless.
class Platform {
public:
  virtual ~Platform() = default;
  virtual void pollEvents(Engine&) {}  // sets engine.quit() on a close request
  virtual void present(Engine&) {}
  virtual bool vsync() const { return false; }
  virtual bool headless() const { return true; }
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
  template <class T>
  T& service() {
    auto key = std::type_index(typeid(T));
    auto it = services_.find(key);
    if (it == services_.end()) {
      auto s = std::make_shared<T>(*this);
      T& ref = *s;
      services_.emplace(key, std::static_pointer_cast<void>(s));
      serviceOrder_.push_back(std::static_pointer_cast<void>(s));
      return ref;
    }
    return *std::static_pointer_cast<T>(it->second);
  }
  template <class T>
  T* findService() {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  void addSystem(FramePhase phase, System* system);
  void removeSystem(System* system);

  void setPlatform(std::unique_ptr<Platform> p);
  Platform& platform() { return *platform_; }

  // One frame with the given frame time (already clamped by the caller).
  void step(float dt);
  // Runs frames until quit() or until maxFrames (0: no limit); measures or fixes frame time.
  void run(long maxFrames = 0);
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
  // Called after every frame (script runner, tests).
  void addFrameListener(std::function<void(Engine&)> f) { frameListeners_.push_back(std::move(f)); }

private:
  Options options_;
  Scene scene_;
  std::map<std::type_index, std::shared_ptr<void>> services_;
  std::vector<std::shared_ptr<void>> serviceOrder_;
  std::vector<System*> systems_[static_cast<int>(FramePhase::Count)];
  std::vector<System*> phaseSystems_;  // those of the phase being run
  std::unique_ptr<Platform> platform_;
  std::vector<std::function<void(Engine&)>> frameListeners_;
  FrameStats stats_;
  float dt_ = 0;
  double time_ = 0;
  long frames_ = 0;
  bool quit_ = false;
  int exitCode_ = 0;
  std::chrono::steady_clock::time_point start_;
  Engine* previous_ = nullptr;
  void runPhase(FramePhase p, float dt);
};

// Frame-time access for components.
struct Time {
  static float deltaTime() { return Engine::current().deltaTime(); }
  static float time() { return static_cast<float>(Engine::current().time()); }
  static long frameCount() { return Engine::current().frameCount(); }
};

}  // namespace fh
