// The main menu, headless: one frame of the menu over its 3D stage with the preview hero, and the
// start-up from building the start scene to the first menu frame (the profile read, the menu and
// the splash built, the hero put on the stage).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/paths.h"
#include "engine/core/resources.h"
#include "engine/store/CredentialStore.h"
#include "engine/store/KeyValueStore.h"
#include "game/data/GameData.h"
#include "game/data/UserData.h"
#include "game/shell/Global.h"
#include "game/shell/LayerManager.h"
#include "game/shell/MainLayer.h"

using namespace fh;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// A data folder of a player past the tutorial, and the tables loaded once, as the program does
// before it builds the start scene.
struct MenuData {
  std::filesystem::path dir;
  bool ok = false;
  MenuData() {
    dir = std::filesystem::temp_directory_path() / ("fh-bench-menu-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    setDataDir(dir);
    KeyValueStore::resetShared();
    CredentialStore::resetShared(CredentialStore::Backend::File);
    KeyValueStore::shared().setInt("guideStep", static_cast<int>(GuideStep::End));
    std::string error;
    ok = loadGameTables(error);
  }
  ~MenuData() {
    KeyValueStore::resetShared();
    CredentialStore::resetShared();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// A fresh engine, as the program has before it builds the start scene.
std::unique_ptr<Engine> freshEngine() {
  LayerManager::lastLayer.clear();
  UserData::resetInstance();
  return std::make_unique<Engine>(Engine::Options{kDt});
}

// The start scene built and its first frame run; false when the menu is missing.
bool startMenu(std::unique_ptr<Engine>& engine) {
  if (!Global::buildStartScene()) return false;
  engine->step(kDt);
  return MainLayer::s_instance.get() != nullptr && MainLayer::s_instance->heroObj;
}

void BM_MenuFrame(benchmark::State& state) {
  MenuData data;
  std::unique_ptr<Engine> engine = freshEngine();
  if (!data.ok || !startMenu(engine)) {
    state.SkipWithError("the menu could not be set up");
    return;
  }
  for (int i = 0; i < 180; ++i) engine->step(kDt);  // past the splash, the menu entered
  for (auto _ : state) engine->step(kDt);
  state.counters["heroParts"] = static_cast<double>(MainLayer::s_instance->heroObj->childCount());
  engine.reset();
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

// Argument 1: the resource cache is emptied before each start (templates read and parsed again,
// as at a program's start); 0: a start with the templates already cached.
void BM_StartUpToFirstMenuFrame(benchmark::State& state) {
  MenuData data;
  if (!data.ok) {
    state.SkipWithError("the tables could not be loaded");
    return;
  }
  const bool cold = state.range(0) == 1;
  std::unique_ptr<Engine> engine;
  for (auto _ : state) {
    state.PauseTiming();
    engine.reset();
    if (cold) resources().clearCache();
    engine = freshEngine();
    state.ResumeTiming();
    if (!startMenu(engine)) {
      state.SkipWithError("the menu could not be set up");
      break;
    }
  }
  engine.reset();
}
BENCHMARK(BM_StartUpToFirstMenuFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
