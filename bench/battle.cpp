// One headless battle frame: the shipped battle world, one hero, 20 enemies chasing and striking,
// hero projectiles in flight.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/paths.h"
#include "engine/core/prefab.h"
#include "engine/store/CredentialStore.h"
#include "engine/store/KeyValueStore.h"
#include "game/battle/GameScript.h"
#include "game/battle/HeroActionBase.h"
#include "game/battle/HeroFlyObj.h"
#include "game/battle/HeroScript.h"
#include "game/data/GameData.h"
#include "game/data/UserData.h"
#include "game/enemies/EnemyManager.h"
#include "game/enemies/EnemyScript.h"

using namespace fh;

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Battle {
  std::filesystem::path dir;
  std::unique_ptr<Engine> engine;
  GameScript* game = nullptr;
  HeroScript* hero = nullptr;

  Battle() {
    dir = std::filesystem::temp_directory_path() / ("fh-bench-battle-" + std::to_string(::getpid()));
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
    game->init({UserData::getInstance()->getUserId()}, {2});
    game->setGameStart();
    hero = game->myHeroScript.get();
    hero->isWuDi = true;                             // the enemies keep striking a hero who never dies
    GameObject* enemys = game->curMapObj->findChild("enemys");
    for (int i = static_cast<int>(EnemyManager::list.size()); i < 20; ++i) {
      auto e = Prefab::instantiate(i % 2 ? "Prefabs/Enemys/Bat" : "Prefabs/Enemys/Spider1", enemys);
      e->transform().setPosition({static_cast<float>(i % 5) - 2.0f, 0, 3.0f + static_cast<float>(i / 5)});
    }
    for (int i = 0; i < 60; ++i) {  // everyone has started and closed in
      refill(0);
      engine->step(kDt);
    }
  }
  ~Battle() {
    engine.reset();
    EnemyManager::list.clear();  // handles of the torn-down enemies
    KeyValueStore::resetShared();
    CredentialStore::resetShared();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Keeps every enemy alive (the hero's blows land but never kill) and 50 arrows in flight, far
  // from every collider, so that every measured frame carries the same load.
  void refill(size_t projectiles) {
    for (auto& e : EnemyManager::list)
      if (e)
        if (auto* s = e->getComponent<EnemyScript>()) s->cur_hp = 1000000;
    GameObject* parent = game->flyobjTrans.get();
    for (size_t i = parent->childCount(); i < projectiles; ++i) {
      GameObject* p = HeroFlyObj::spawn("Prefabs/Game/ArcherArrow1", {static_cast<float>(i) - 25.0f, 30, -40});
      if (auto* f = p ? p->getComponent<HeroFlyObj>() : nullptr) f->fly({static_cast<float>(i) - 25.0f, 30, 40}, 60);
    }
  }
};

void BM_BattleFrame(benchmark::State& state) {
  Battle b;
  if (!b.game || !b.hero) {
    state.SkipWithError("the battle could not be set up");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    b.refill(static_cast<size_t>(state.range(0)));
    state.ResumeTiming();
    b.engine->step(kDt);
  }
  int enemies = 0;
  for (auto& e : EnemyManager::list) enemies += e ? 1 : 0;
  state.counters["enemies"] = enemies;
  state.counters["projectiles"] = static_cast<double>(b.game->flyobjTrans->childCount());
}
// Argument: projectiles in flight (50, and none to show what the projectiles cost).
BENCHMARK(BM_BattleFrame)->Arg(50)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
