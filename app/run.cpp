#include "app/run.h"

#include <cstdio>

#include "app/demo/DemoScene.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"

namespace fh::app {

int run(const Options& options) {
  if (!options.dataDir.empty()) setDataDir(options.dataDir);

  Engine::Options eo;
  eo.fixedDt = options.fixedDt;
  eo.pace = !options.headless;
  Engine engine(eo);

  if (!options.headless) {
    log().warn("no window yet: running headless");
  }
  if (!buildDemoScene()) {
    log().error("could not build the demo scene {}", kDemoScenePath);
    return 1;
  }
  engine.run(options.frames);
  if (options.stats) std::fputs(engine.stats().summary().c_str(), stdout);
  return engine.exitCode();
}

}  // namespace fh::app
