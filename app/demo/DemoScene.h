#pragma once
// The headless demo scene: a template with spinning objects, a spawner on a repeating call, a
// delayed call and objects destroyed mid-run. It exercises the engine core end to end.
#include <string>

namespace fh::app {

inline constexpr const char* kDemoScenePath = "Prefabs/Demo/DemoScene";
bool buildDemoScene();

}  // namespace fh::app
