// One headless battle frame of a crowded map: the shipped battle world, one hero, 30 enemies of
// the regular kinds chasing and striking, 100 enemy projectiles in flight and 20 traps and
// pickups under their feet. Goal: a frame under 0.3 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/prefab.h"
#include "game/enemies/EnemyFlyObj.h"
#include "game/enemies/EnemyScript.h"
#include "support/BenchBattle.h"

using namespace fh;

namespace {

using bench::kDt;
constexpr size_t kEnemies = 30;
constexpr size_t kProjectiles = 100;

const char* const kEnemyKinds[] = {"Bat",    "VampireBat", "Spider1", "Spider2",
                                   "Fire2",  "Ghost1",     "Ghost2",  "Toadstool"};
using bench::gone;
using bench::Slot;

struct Crowd : bench::BenchBattle {
  GameObject* enemys = nullptr;
  std::vector<Slot> enemies, traps;
  std::vector<Ref<GameObject>> shots;
  size_t nextShot = 0;

  // The hero is invulnerable: the enemies, spikes and kegs keep striking it.
  Crowd() : BenchBattle("enemies", 2) {
    if (!ready()) return;
    enemys = game->curMapObj->findChild("enemys");
    for (size_t i = 0; i < enemys->childCount(); ++i) GameObject::destroy(enemys->child(i));  // the map's own

    // Two rings around the hero (who stands at the origin), every regular kind.
    for (size_t i = 0; i < kEnemies; ++i) {
      const float ring = i % 2 ? 5.0f : 2.5f;
      const float a = static_cast<float>(i) * (2 * kPi / kEnemies);
      enemies.push_back({std::string("Prefabs/Enemys/") + kEnemyKinds[i % 8],
                         {ring * std::cos(a), 0, ring * std::sin(a) + 1}, {}});
    }
    // Spikes and the slowing pool under the hero, one keg and one health pack in its reach, the
    // rest among the enemies.
    const char* const kinds[] = {"DiCi", "JianSu", "Bomb", "BloodBag"};
    traps.push_back({"Prefabs/Traps/DiCi", {0, 0, 0}, {}});
    traps.push_back({"Prefabs/Traps/JianSu", {0, 0, 0.5f}, {}});
    traps.push_back({"Prefabs/Traps/Bomb", {1.0f, 0, 0}, {}});
    traps.push_back({"Prefabs/Traps/BloodBag", {-1.0f, 0, 0}, {}});
    for (size_t i = 4; i < 20; ++i) {
      const float a = static_cast<float>(i) * (2 * kPi / 16);
      traps.push_back({std::string("Prefabs/Traps/") + kinds[i % 4], {4.0f * std::cos(a), 0, 4.0f * std::sin(a) + 1}, {}});
    }
    shots.resize(kProjectiles);
    refill();
    for (int i = 0; i < 60; ++i) {  // everyone has started and closed in
      refill();
      engine->step(kDt);
    }
  }
  // Puts back whatever died, blew up, was picked up, landed or left the map, so that every
  // measured frame carries the same load.
  void refill() {
    bench::keepEnemies(enemies, enemys);
    for (Slot& s : traps) {
      if (!gone(s.obj)) continue;
      s.obj = Prefab::instantiate(s.path, game->curMapObj.get());
      if (s.obj) s.obj->transform().setPosition(s.pos);
    }
    bench::keepShotLanes(shots, nextShot, game->flyobjTrans.get(), {});
  }
};

void BM_EnemiesFrame(benchmark::State& state) {
  Crowd c;
  bench::timeFrames(state, c, [&] { c.refill(); });
  int traps = 0;
  for (const Slot& s : c.traps) traps += gone(s.obj) ? 0 : 1;
  state.counters["traps"] = traps;
}
BENCHMARK(BM_EnemiesFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
