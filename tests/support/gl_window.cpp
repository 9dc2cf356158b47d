/*
 * Creates an offscreen SDL window with a GL context and hands its platform over to the engine.
 */
#include "support/gl_window.h"

#include <cstdlib>

#include "engine/platform/SdlGlPlatform.h"
#include "support/program.h"

namespace fh::test {

bool openGlWindow(Engine& engine, int width, int height, std::string& why) {
  // Set before create(), because SDL reads the variable when its video system starts.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  SdlGlPlatform::Config c;
  c.width = width;
  c.height = height;
  c.gles = testsOnGles();
  auto platform = SdlGlPlatform::create(engine, c, why);
  if (!platform) return false;
  engine.setPlatform(std::move(platform));
  return true;
}

}  // namespace fh::test
