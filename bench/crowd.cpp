// How a headless battle frame grows with the crowd: the shipped battle world and one
// invulnerable hero, with N enemies of the melee kinds closing in on it, N hero arrows in flight,
// or N enemy shots crossing the map. The first map's walls are taken away and its floor
// stretched, so that a crowd of any size stands round the hero on open ground. Linear growth is the goal: 160 enemies within 4.5 times the
// cost of 40, and so on.
//   build/bench/fh_bench_crowd --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/prefab.h"
#include "engine/physics/collider.h"
#include "game/battle/HeroFlyObj.h"
#include "game/enemies/EnemyFlyObj.h"
#include "game/enemies/EnemyManager.h"
#include "game/enemies/EnemyScript.h"
#include "support/BenchBattle.h"

using namespace fh;

namespace {

using bench::kDt;

using bench::gone;

const char* const kMeleeKinds[] = {"Bat", "Spider1", "Spider2", "Ghost1"};

struct Crowd : bench::BenchBattle {
  GameObject* enemys = nullptr;
  Vec3 centre{};
  std::vector<bench::Slot> enemies;
  std::vector<Ref<GameObject>> arrows, shots;
  size_t nextShot = 0;

  Crowd(size_t enemyCount, size_t arrowCount, size_t shotCount) : BenchBattle("crowd", 2) {
    if (!ready()) return;
    enemys = game->curMapObj->findChild("enemys");
    for (size_t i = 0; i < enemys->childCount(); ++i) GameObject::destroy(enemys->child(i));  // the map's own
    if (GameObject* map = game->curMapObj->findChild("map")) {
      for (size_t i = 0; i < map->childCount(); ++i)
        if (map->child(i)->name() != "floor") GameObject::destroy(map->child(i));
      if (GameObject* floor = map->findChild("floor"))
        if (auto* box = floor->getComponent<BoxCollider>()) box->size = {80, box->size.y, 80};
    }
    centre = hero->transform().position();
    // Rings 1.2 apart around the hero, as many on each as fit 1.2 apart.
    for (float ring = 2; enemies.size() < enemyCount; ring += 1.2f) {
      const int around = static_cast<int>(2 * kPi * ring / 1.2f);
      for (int k = 0; k < around && enemies.size() < enemyCount; ++k) {
        const float a = static_cast<float>(k) * (2 * kPi / static_cast<float>(around));
        enemies.push_back({std::string("Prefabs/Enemys/") + kMeleeKinds[enemies.size() % 4],
                           {centre.x + ring * std::cos(a), 0, centre.z + ring * std::sin(a)}, {}});
      }
    }
    arrows.resize(arrowCount);
    shots.resize(shotCount);
    for (int i = 0; i < 120; ++i) {  // everyone has started and closed in
      refill();
      engine->step(kDt);
    }
  }

  // Puts back what died or landed, so that every measured frame carries the same load.
  void refill() {
    bench::keepEnemies(enemies, enemys);
    // Arrows in a block high above the map (40 lanes, 10 levels), crawling along +z: a trigger
    // and a particle trail each, meeting nothing.
    for (size_t i = 0; i < arrows.size(); ++i) {
      if (!gone(arrows[i])) continue;
      const Vec3 from{centre.x + static_cast<float>(i % 40) - 20, 20 + static_cast<float>(i / 40 % 10),
                      centre.z - 30 + 2 * static_cast<float>(i / 400)};
      GameObject* p = HeroFlyObj::spawn("Prefabs/Game/ArcherArrow1", from);
      if (auto* f = p ? p->getComponent<HeroFlyObj>() : nullptr) f->fly(from + Vec3{0, 0, 60}, 60);
      arrows[i] = p ? p->ref() : Ref<GameObject>();
    }
    // Enemy shots in lanes across the map at body height, as in fh_bench_enemies.
    bench::keepShotLanes(shots, nextShot, game->flyobjTrans.get(), {centre.x, 0, centre.z});
  }
};

void run(benchmark::State& state, size_t enemyCount, size_t arrowCount, size_t shotCount) {
  Crowd c(enemyCount, arrowCount, shotCount);
  bench::timeFrames(state, c, [&] { c.refill(); });
}

void BM_CrowdEnemies(benchmark::State& state) { run(state, static_cast<size_t>(state.range(0)), 0, 0); }
void BM_CrowdHeroArrows(benchmark::State& state) { run(state, 0, static_cast<size_t>(state.range(0)), 0); }
void BM_CrowdEnemyShots(benchmark::State& state) { run(state, 0, 0, static_cast<size_t>(state.range(0))); }

BENCHMARK(BM_CrowdEnemies)->Arg(0)->Arg(10)->Arg(20)->Arg(40)->Arg(80)->Arg(160)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrowdHeroArrows)->Arg(0)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Arg(1600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrowdEnemyShots)->Arg(0)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMicrosecond);

}  // namespace
