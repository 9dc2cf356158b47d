// One headless battle frame: the shipped battle world, one hero, 20 enemies chasing and striking,
// hero projectiles in flight.
#include <benchmark/benchmark.h>

#include "game/battle/HeroFlyObj.h"
#include "game/enemies/EnemyManager.h"
#include "game/enemies/EnemyScript.h"
#include "support/BenchBattle.h"

using namespace fh;

namespace {

using bench::kDt;

struct Battle : bench::BenchBattle {
  Battle() : BenchBattle("battle", 2) {
    if (!ready()) return;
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
  bench::timeFrames(state, b, [&] { b.refill(static_cast<size_t>(state.range(0))); });
}
// Argument: projectiles in flight (50, and none to show what the projectiles cost).
BENCHMARK(BM_BattleFrame)->Arg(50)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
