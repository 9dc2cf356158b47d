#pragma once
#include "app/options.h"

namespace fh::app {

// Sets up the engine for the options, runs the frame loop, and returns the exit status.
int run(const Options& options);

}  // namespace fh::app
