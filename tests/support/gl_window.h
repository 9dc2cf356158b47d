#pragma once
// A real window with an OpenGL context inside the test process, for renderer tests that look at
// what a scene built in code draws (the pixels, the draw calls): SDL's offscreen video driver,
// Mesa's software GL.
#include <string>

namespace fh {
class Engine;
}

namespace fh::test {

// Opens the window on `engine` (an ES one when the tests run on OpenGL ES, testsOnGles()) and makes
// its renderer ready. False, with the reason, when no GL context can be made here: the test should
// skip.
bool openGlWindow(Engine& engine, int width, int height, std::string& why);

}  // namespace fh::test
