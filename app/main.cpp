// fourheroes: the game, and its developer options. Built with FH_GLES (the phone build, and
// fourheroes-gles beside the desktop one) it draws through OpenGL ES 3.0 instead of OpenGL 3.3.
#include <cstdio>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = fh::app::parseOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "fourheroes: %s\n%s", error.c_str(), fh::app::usage().c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(fh::app::usage().c_str(), stdout);
    return 0;
  }
#ifdef FH_GLES
  options->gles = true;
#endif
  return fh::app::run(*options);
}
