#pragma once
// A battle for the battle benchmarks: a fresh data folder, the engine at a fixed frame time, the
// shipped tables and GameWorld, the first level started with one invulnerable hero (so that the
// enemies keep striking without ending the run). Torn down with its data folder.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/paths.h"
#include "engine/core/prefab.h"
#include "engine/store/CredentialStore.h"
#include "engine/store/KeyValueStore.h"
#include "game/battle/GameScript.h"
#include "game/battle/HeroScript.h"
#include "game/data/GameData.h"
#include "game/data/UserData.h"
#include "game/enemies/EnemyManager.h"

namespace fh::bench {

inline constexpr float kDt = 1.0f / 60.0f;

struct BenchBattle {
  std::filesystem::path dir;
  std::unique_ptr<Engine> engine;
  GameScript* game = nullptr;
  HeroScript* hero = nullptr;

  // `name` tells the data folders of parallel benchmark programs apart.
  BenchBattle(const std::string& name, int heroId) {
    dir = std::filesystem::temp_directory_path() / ("fh-bench-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    setDataDir(dir);
    KeyValueStore::resetShared();
    CredentialStore::resetShared(CredentialStore::Backend::File);
    engine = std::make_unique<Engine>(Engine::Options{kDt});
    std::string error;
    if (!loadGameData(error)) return;
    auto world = Prefab::instantiate("Prefabs/Game/GameWorld");
    game = world ? world->getComponent<GameScript>() : nullptr;
    if (!game) return;
    game->init({UserData::getInstance()->getUserId()}, {heroId});
    game->setGameStart();
    hero = game->myHeroScript.get();
    if (hero) hero->isWuDi = true;
  }
  ~BenchBattle() {
    engine.reset();
    EnemyManager::list.clear();  // handles of the torn-down enemies
    KeyValueStore::resetShared();
    CredentialStore::resetShared();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  BenchBattle(const BenchBattle&) = delete;
  BenchBattle& operator=(const BenchBattle&) = delete;

  bool ready() const { return hero != nullptr; }
};

}  // namespace fh::bench
