// How a headless battle frame grows with the crowd: the shipped battle world and one
// invulnerable hero, with N enemies of the melee kinds closing in on it, N hero arrows in flight,
// or N enemy shots crossing the map. Linear growth is the goal: 160 enemies within 4.5 times the
// cost of 40, and so on.
//   build/bench/fh_bench_crowd --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/prefab.h"
#include "game/battle/HeroFlyObj.h"
#include "game/enemies/EnemyFlyObj.h"
#include "game/enemies/EnemyManager.h"
#include "game/enemies/EnemyScript.h"
#include "support/BenchBattle.h"

using namespace fh;

namespace {

using bench::kDt;

const char* const kMeleeKinds[] = {"Bat", "Spider1", "Spider2", "Ghost1"};
const char* const kShots[] = {"Prefabs/Game/EnemyFlyObj/ToadstoolAtk", "Prefabs/Game/EnemyFlyObj/VampireBatAtk"};

bool gone(const Ref<GameObject>& o) { return !o || o->isDestroying(); }

struct Crowd : bench::BenchBattle {
  GameObject* enemys = nullptr;
  Vec3 centre{};
  struct Slot {
    std::string path;
    Vec3 pos;
    Ref<GameObject> obj;
  };
  std::vector<Slot> enemies;
  std::vector<Ref<GameObject>> arrows, shots;
  size_t nextShot = 0;

  Crowd(size_t enemyCount, size_t arrowCount, size_t shotCount) : BenchBattle("crowd", 2) {
    if (!ready()) return;
    enemys = game->curMapObj->findChild("enemys");
    for (size_t i = 0; i < enemys->childCount(); ++i) GameObject::destroy(enemys->child(i));  // the map's own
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
    for (Slot& s : enemies) {
      if (s.obj && !s.obj->isDestroying())
        if (auto* e = s.obj->getComponent<EnemyScript>(); e && !e->isDie) {
          e->cur_hp = 1000000;  // the hero's blows land but never kill
          continue;
        }
      s.obj = Prefab::instantiate(s.path, enemys);
      if (s.obj) s.obj->transform().setPosition(s.pos);
    }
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
    // Enemy shots in lanes across the map at body height, half of them each way; walls and
    // enemies do not stop them, the hero and the floor do.
    GameObject* parent = game->flyobjTrans.get();
    for (Ref<GameObject>& shot : shots) {
      if (!gone(shot) && std::fabs(shot->transform().position().x - centre.x) < 9) continue;
      if (!gone(shot)) GameObject::destroy(shot);
      const size_t n = nextShot++;
      shot = Prefab::instantiate(kShots[n % 2], parent);
      if (!shot) continue;
      const bool right = n % 4 < 2;
      const float lane = static_cast<float>(n % 23) - 7.0f;
      const float along = static_cast<float>((n * 7) % 17) - 8.0f;
      shot->transform().setPosition({centre.x + (right ? along : -along), 0.6f + 0.1f * static_cast<float>(n % 9), centre.z + lane});
      shot->transform().setEulerAngles({0, right ? 90.0f : -90.0f, 0});
      if (auto* fly = shot->getComponent<EnemyFlyObj>()) fly->init(10);
    }
  }
};

void run(benchmark::State& state, size_t enemyCount, size_t arrowCount, size_t shotCount) {
  Crowd c(enemyCount, arrowCount, shotCount);
  if (!c.ready()) {
    state.SkipWithError("the battle could not be set up");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    c.refill();
    state.ResumeTiming();
    c.engine->step(kDt);
  }
  int enemies = 0;
  for (auto& e : EnemyManager::list) enemies += e ? 1 : 0;
  state.counters["enemies"] = enemies;
  state.counters["flying"] = static_cast<double>(c.game->flyobjTrans->childCount());
}

void BM_CrowdEnemies(benchmark::State& state) { run(state, static_cast<size_t>(state.range(0)), 0, 0); }
void BM_CrowdHeroArrows(benchmark::State& state) { run(state, 0, static_cast<size_t>(state.range(0)), 0); }
void BM_CrowdEnemyShots(benchmark::State& state) { run(state, 0, 0, static_cast<size_t>(state.range(0))); }

BENCHMARK(BM_CrowdEnemies)->Arg(0)->Arg(10)->Arg(20)->Arg(40)->Arg(80)->Arg(160)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrowdHeroArrows)->Arg(0)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Arg(1600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrowdEnemyShots)->Arg(0)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMicrosecond);

}  // namespace
