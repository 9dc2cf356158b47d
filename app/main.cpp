// fourheroes: the game, and its developer options.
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
  return fh::app::run(*options);
}
