// The settings popup over the main menu, headless: opening it (the template copied, its start with
// the language list, its first frame), and a language switch that redraws every keyed text of the
// open menu and popup (each lookup scans the language tables, as the game's rules say).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/paths.h"
#include "engine/store/CredentialStore.h"
#include "engine/store/KeyValueStore.h"
#include "game/data/GameData.h"
#include "game/data/LanguageManager.h"
#include "game/data/UserData.h"
#include "game/shell/Global.h"
#include "game/shell/LayerManager.h"
#include "game/shell/MainLayer.h"
#include "game/shell/SetLayer.h"

using namespace fh;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// A player past the tutorial on a fresh data folder, the engine, the tables and the start scene,
// run past the splash.
struct MenuWithSettings {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("fh-bench-settings-" + std::to_string(::getpid()));
  std::unique_ptr<Engine> engine;
  bool ok = false;

  MenuWithSettings() {
    std::filesystem::create_directories(dir);
    setDataDir(dir);
    KeyValueStore::resetShared();
    CredentialStore::resetShared(CredentialStore::Backend::File);
    KeyValueStore::shared().setInt("guideStep", static_cast<int>(GuideStep::End));
    LayerManager::lastLayer.clear();
    UserData::resetInstance();
    LanguageManager::reset();
    engine = std::make_unique<Engine>(Engine::Options{kDt});
    std::string error;
    if (!loadGameTables(error) || !Global::buildStartScene()) return;
    for (int i = 0; i < 180; ++i) engine->step(kDt);
    ok = MainLayer::s_instance.get() != nullptr;
  }
  ~MenuWithSettings() {
    engine.reset();
    LanguageManager::reset();
    KeyValueStore::resetShared();
    CredentialStore::resetShared();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  SetLayer* open() {
    LayerManager::showLayer(LayerManager::Layer::SetLayer, true, false);
    engine->step(kDt);
    return SetLayer::s_instance.get();
  }
};

void BM_OpenSettings(benchmark::State& state) {
  MenuWithSettings menu;
  if (!menu.ok) {
    state.SkipWithError("the menu could not be set up");
    return;
  }
  for (auto _ : state) {
    SetLayer* set = menu.open();
    if (!set) {
      state.SkipWithError("the settings popup could not be shown");
      return;
    }
    GameObject::destroy(&set->gameObject());
    menu.engine->step(kDt);
  }
}
BENCHMARK(BM_OpenSettings)->Unit(benchmark::kMicrosecond);

// One switch to English and one back per iteration, with the menu and the popup open.
void BM_LanguageSwitchOfMenuAndSettings(benchmark::State& state) {
  MenuWithSettings menu;
  if (!menu.ok || !menu.open()) {
    state.SkipWithError("the menu and its settings could not be set up");
    return;
  }
  for (auto _ : state) {
    LanguageManager::switchLanguage(2);
    LanguageManager::switchLanguage(1);
  }
  state.counters["switches"] = benchmark::Counter(2.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LanguageSwitchOfMenuAndSettings)->Unit(benchmark::kMicrosecond);

}  // namespace
