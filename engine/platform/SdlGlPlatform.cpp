#include "engine/platform/SdlGlPlatform.h"

#include <SDL_image.h>
#include <epoxy/gl.h>

#include <cstring>
#include <string>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"

namespace fh {

std::unique_ptr<SdlGlPlatform> SdlGlPlatform::create(Engine& engine, const Config& config, std::string& error) {
  std::unique_ptr<SdlGlPlatform> p(new SdlGlPlatform());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot start the video system: ") + SDL_GetError();
    return nullptr;
  }
  p->sdlStarted_ = true;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
#ifdef FH_GLES
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  p->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                                config.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  if (!p->window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  p->context_ = SDL_GL_CreateContext(p->window_);
  if (!p->context_) {
    error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  // Offscreen drivers accept a swap interval but have no display to wait for.
  const char* driver = SDL_GetCurrentVideoDriver();
  bool offscreen = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (config.vsync && !offscreen && SDL_GL_SetSwapInterval(1) == 0 && SDL_GL_GetSwapInterval() == 1) p->vsync_ = true;
  else SDL_GL_SetSwapInterval(0);
  // Nobody gives an offscreen window the focus: it never counts as in the background.
  p->pauseInBackground_ = config.pauseInBackground && !offscreen;
  p->canVsync_ = p->vsync_;
  if (!(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG)) log().warn("SDL_image has no PNG support: {}", IMG_GetError());
  // Pads are optional: without the subsystem the keyboard and touch still work.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) p->padsStarted_ = true;
  else log().warn("no game controller support: {}", SDL_GetError());
  p->updateScreenSize();
  // No high-DPI drawable: pointer positions (window points) and drawn pixels stay the same units.
  Input::instance().setScreenSize(Screen::width(), Screen::height());
  if (!engine.service<Renderer>().initGl(error)) return nullptr;
  log().info("window {}x{} (drawable {}x{}), video driver {}, vsync {}", config.width, config.height,
             p->drawableWidth(), p->drawableHeight(), driver ? driver : "?", p->vsync_ ? "on" : "off (paced)");
  return p;
}

SdlGlPlatform::~SdlGlPlatform() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (padsStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int SdlGlPlatform::drawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int SdlGlPlatform::drawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

void SdlGlPlatform::updateScreenSize() {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  if (w > 0 && h > 0) Screen::setSize(w, h);
}

void SdlGlPlatform::pollEvents(Engine& engine) {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    Input::instance().handleSdlEvent(ev);
    for (auto& l : listeners_) l(ev);
    if (ev.type == SDL_QUIT) {
      engine.quit();
    } else if (ev.type == SDL_WINDOWEVENT) {
      activity_.onWindowEvent(ev.window.event);
      if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED)
        updateScreenSize();
    }
  }
}

void SdlGlPlatform::waitEvents(int ms) { SDL_WaitEventTimeout(nullptr, ms); }

void SdlGlPlatform::WindowActivity::onWindowEvent(Uint8 event) {
  switch (event) {
    case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_MINIMIZED: hidden_ = true; break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: hidden_ = false; break;
    default: break;
  }
}

// With vsync the display sets the pace, so a lower target frame rate has to reach the swap: 60 (the
// top rate) or more swaps on every refresh, as at the start; a lower target that divides the
// refresh rate waits that many refreshes a frame (30 on a 60 Hz screen: every second one); any
// other turns vsync off and the engine paces the frames itself.
void SdlGlPlatform::matchSwapInterval(int fps) {
  swapRate_ = fps;
  SDL_DisplayMode mode;
  const int refresh = SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
  const int interval = fps >= 60 || fps >= refresh ? 1 : (fps > 0 && refresh % fps == 0 ? refresh / fps : 0);
  vsync_ = interval > 0 && SDL_GL_SetSwapInterval(interval) == 0 && SDL_GL_GetSwapInterval() == interval;
  if (!vsync_) SDL_GL_SetSwapInterval(0);
  log().info("target frame rate {} on a {} Hz display: {}", fps, refresh,
             vsync_ ? "a swap every " + std::to_string(interval) + " refresh(es)" : std::string("vsync off, paced"));
}

void SdlGlPlatform::present(Engine& engine) {
  if (canVsync_ && engine.targetFrameRate() != swapRate_) matchSwapInterval(engine.targetFrameRate());
  if (finish_) glFinish();
  SDL_GL_SwapWindow(window_);
}

}  // namespace fh
