#pragma once
// The desktop backend: an SDL2 window with an OpenGL 3.3 core context (through libepoxy), vsync
// when the driver offers it. Headless runs keep the engine's default null Platform instead.
#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace fh {

class SdlGlPlatform : public Platform {
public:
  struct Config {
    std::string title = "Four Heroes";
    int width = 540, height = 1170;  // portrait
    bool vsync = true;
    // The game waits while the window is hidden, minimised or unfocused (scripted and fixed-time
    // runs keep going).
    bool pauseInBackground = false;
  };

  // Whether the window is in the background, from its window events.
  class WindowActivity {
  public:
    void onWindowEvent(Uint8 event);
    bool inBackground() const { return !focused_ || hidden_; }

  private:
    bool focused_ = true;  // until told otherwise: some drivers never send focus events
    bool hidden_ = false;
  };

  // Opens the window and the context and sets up the renderer of `engine`. None, with the reason
  // in `error`, when the window, the context or a needed GL feature is missing.
  static std::unique_ptr<SdlGlPlatform> create(Engine& engine, const Config& config, std::string& error);
  ~SdlGlPlatform() override;

  void pollEvents(Engine& engine) override;
  void present(Engine& engine) override;
  bool vsync() const override { return vsync_; }
  bool headless() const override { return false; }
  bool suspended() const override { return pauseInBackground_ && activity_.inBackground(); }
  void waitEvents(int ms) override;

  // Every SDL event goes to the input module, then to these.
  using EventListener = std::function<void(const SDL_Event&)>;
  void addEventListener(EventListener l) { listeners_.push_back(std::move(l)); }

  // Waits for the GPU before each swap, so that a frame's measured work includes its drawing
  // (--stats); otherwise a software or deferred driver would finish it during the next frame.
  void setFinishEachFrame(bool on) { finish_ = on; }

  SDL_Window* window() const { return window_; }
  int drawableWidth() const;
  int drawableHeight() const;

private:
  SdlGlPlatform() = default;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool vsync_ = false;
  bool finish_ = false;
  bool pauseInBackground_ = false;
  WindowActivity activity_;
  bool sdlStarted_ = false;
  bool padsStarted_ = false;
  std::vector<EventListener> listeners_;
  bool canVsync_ = false;  // the display offers vsync
  int swapRate_ = 60;      // the target frame rate the swap interval is set for (a swap every refresh)
  void updateScreenSize();
  void matchSwapInterval(int fps);
};

}  // namespace fh
