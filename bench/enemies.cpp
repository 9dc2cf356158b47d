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
const char* const kShots[] = {"Prefabs/Game/EnemyFlyObj/ToadstoolAtk", "Prefabs/Game/EnemyFlyObj/VampireBatAtk"};

struct Slot {
  std::string path;
  Vec3 pos;
  Ref<GameObject> obj;
};

bool gone(const Ref<GameObject>& o) { return !o || o->isDestroying(); }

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
    for (Slot& s : enemies) {
      if (s.obj && !s.obj->isDestroying())
        if (auto* e = s.obj->getComponent<EnemyScript>(); e && !e->isDie) {
          e->cur_hp = 1000000;  // the hero's blows land but never kill
          continue;
        }
      s.obj = Prefab::instantiate(s.path, enemys);
      if (s.obj) s.obj->transform().setPosition(s.pos);
    }
    for (Slot& s : traps) {
      if (!gone(s.obj)) continue;
      s.obj = Prefab::instantiate(s.path, game->curMapObj.get());
      if (s.obj) s.obj->transform().setPosition(s.pos);
    }
    // Lanes across the map at body height, half of them left to right; walls and enemies do not
    // stop a projectile, the hero and the floor do.
    GameObject* parent = game->flyobjTrans.get();
    for (Ref<GameObject>& shot : shots) {
      if (!gone(shot) && std::fabs(shot->transform().position().x) < 9) continue;
      if (!gone(shot)) GameObject::destroy(shot);
      const size_t n = nextShot++;
      shot = Prefab::instantiate(kShots[n % 2], parent);
      if (!shot) continue;
      const bool right = n % 4 < 2;
      const float lane = static_cast<float>(n % 23) - 7.0f;
      const float along = static_cast<float>((n * 7) % 17) - 8.0f;  // spread along the lane
      shot->transform().setPosition({right ? along : -along, 0.6f + 0.1f * static_cast<float>(n % 9), lane});
      shot->transform().setEulerAngles({0, right ? 90.0f : -90.0f, 0});
      if (auto* fly = shot->getComponent<EnemyFlyObj>()) fly->init(10);
    }
  }
};

void BM_EnemiesFrame(benchmark::State& state) {
  Crowd c;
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
  state.counters["projectiles"] = static_cast<double>(c.game->flyobjTrans->childCount());
  int traps = 0;
  for (const Slot& s : c.traps) traps += gone(s.obj) ? 0 : 1;
  state.counters["traps"] = traps;
}
BENCHMARK(BM_EnemiesFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
