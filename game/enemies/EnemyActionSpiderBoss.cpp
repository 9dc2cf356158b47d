/*
 * Plays the boss's states, strikes on the attack clip's onAtk event and calls in reinforcements on
 * the skill clip's onSkill event. EnemyScript starts the clip through skill; the summons appear
 * when the event fires, placed around where the boss stands at that moment.
 */
#include "game/enemies/EnemyActionSpiderBoss.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "game/battle/GameScript.h"
#include "game/common/RandomUtil.h"
#include "game/enemies/EnemyScript.h"

FH_REGISTER_COMPONENT(EnemyActionSpiderBoss)

namespace {

constexpr int kSummonCount = 5;


}  // namespace

void EnemyActionSpiderBoss::reflect(fh::Reflect<EnemyActionSpiderBoss>& r) {
  r.handler("onAtk", &EnemyActionSpiderBoss::onAtk)
      .handler("onSkill", &EnemyActionSpiderBoss::onSkill);
}

void EnemyActionSpiderBoss::idle() { playIdle(); }

void EnemyActionSpiderBoss::run() { playRun(1); }

void EnemyActionSpiderBoss::attack() { playAttack("attack" + std::to_string(RandomUtil::getRandom(1, 3, 0))); }

void EnemyActionSpiderBoss::skill() { playSkill("skill"); }

void EnemyActionSpiderBoss::die() { playDie(); }

void EnemyActionSpiderBoss::onAtk() { meleeStrike(); }

void EnemyActionSpiderBoss::onSkill() {
  // The summons go into the map's "enemys" so that they count for the level clear.
  GameScript* game = GameScript::s_instance.get();
  // A missing battle, map or "enemys" child ends in a null parent, and the summoning still goes
  // on.
  fh::GameObject* map = game ? game->curMapObj.get() : nullptr;
  fh::GameObject* enemys = map ? map->findChild("enemys") : nullptr;
  if (!enemys)
    fh::log().error("EnemyActionSpiderBoss on '{}': the current map has no \"enemys\"; summons placed at top level",
                     gameObject().name());
  const fh::Vec3 bossPos = transform().position();
  for (int i = 0; i < kSummonCount; ++i) {
    fh::Ref<fh::GameObject> spider = fh::Prefab::instantiate("Prefabs/Enemys/Spider1", enemys);
    if (!spider) return;  // missing template: logged by the loader
    // The offsets are whole units along the world axes, whichever way the boss faces. A boss at
    // (10, 0, 20) drawing x = 2 and z = 3 puts the spider at (12, 0, 23). There are six possible
    // spots and no check for a taken one, so two spiders can share a spot.
    const int x = RandomUtil::getRandom(1, 2, 0);
    const int z = RandomUtil::getRandom(1, 3, 0);
    spider->transform().setPosition(bossPos + fh::Vec3{static_cast<float>(x), 0, static_cast<float>(z)});
  }
}
