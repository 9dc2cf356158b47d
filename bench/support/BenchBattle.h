#pragma once
// A battle for the battle benchmarks: a fresh data folder, the engine at a fixed frame time, the
// shipped tables and GameWorld, the first level started with one invulnerable hero (so that the
// enemies keep striking without ending the run). Torn down with its data folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/paths.h"
#include "engine/core/prefab.h"
#include "engine/store/CredentialStore.h"
#include "engine/store/KeyValueStore.h"
#include "game/battle/GameScript.h"
#include "game/battle/HeroScript.h"
#include "game/data/GameData.h"
#include "game/data/UserData.h"
#include "game/enemies/EnemyFlyObj.h"
#include "game/enemies/EnemyManager.h"
#include "game/enemies/EnemyScript.h"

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

// The timed loop of a battle benchmark: before each frame, `refill` (not timed) puts the load
// back; then the frame. Counts the living enemies and what flies at the end.
template <class Refill>
void timeFrames(benchmark::State& state, BenchBattle& battle, Refill&& refill) {
  if (!battle.ready()) {
    state.SkipWithError("the battle could not be set up");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    refill();
    state.ResumeTiming();
    battle.engine->step(kDt);
  }
  int enemies = 0;
  for (auto& e : EnemyManager::list) enemies += e ? 1 : 0;
  state.counters["enemies"] = enemies;
  state.counters["projectiles"] = static_cast<double>(battle.game->flyobjTrans->childCount());
}

// Something the benchmark keeps on the map: put back when it is gone.
struct Slot {
  std::string path;
  Vec3 pos;
  Ref<GameObject> obj;
};

inline bool gone(const Ref<GameObject>& o) { return !o || o->isDestroying(); }

// Keeps every enemy of `slots` alive (the hero's blows land but never kill) and makes again, under
// `parent`, those that died anyway.
inline void keepEnemies(std::vector<Slot>& slots, GameObject* parent) {
  for (Slot& s : slots) {
    if (s.obj && !s.obj->isDestroying())
      if (auto* e = s.obj->getComponent<EnemyScript>(); e && !e->isDie) {
        e->cur_hp = 1000000;
        continue;
      }
    s.obj = Prefab::instantiate(s.path, parent);
    if (s.obj) s.obj->transform().setPosition(s.pos);
  }
}

// Enemy shots in lanes across the map at body height around `centre`, half of them each way
// (walls and enemies do not stop them, the hero and the floor do): one that has gone, or has
// crossed the map, is replaced by the next one in the lanes' order (`next`).
inline void keepShotLanes(std::vector<Ref<GameObject>>& shots, size_t& next, GameObject* parent, Vec3 centre) {
  static const char* const kShots[] = {"Prefabs/Game/EnemyFlyObj/ToadstoolAtk", "Prefabs/Game/EnemyFlyObj/VampireBatAtk"};
  for (Ref<GameObject>& shot : shots) {
    if (!gone(shot) && std::fabs(shot->transform().position().x - centre.x) < 9) continue;
    if (!gone(shot)) GameObject::destroy(shot);
    const size_t n = next++;
    shot = Prefab::instantiate(kShots[n % 2], parent);
    if (!shot) continue;
    const bool right = n % 4 < 2;
    const float lane = static_cast<float>(n % 23) - 7.0f;
    const float along = static_cast<float>((n * 7) % 17) - 8.0f;  // spread along the lane
    shot->transform().setPosition(
        {centre.x + (right ? along : -along), centre.y + 0.6f + 0.1f * static_cast<float>(n % 9), centre.z + lane});
    shot->transform().setEulerAngles({0, right ? 90.0f : -90.0f, 0});
    if (auto* fly = shot->getComponent<EnemyFlyObj>()) fly->init(10);
  }
}

}  // namespace fh::bench
