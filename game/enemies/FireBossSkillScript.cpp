/*
 * Keeps a list of the hero colliders inside the zone and, on a repeating call, hits each one for
 * half the boss's attack. Trigger stays fill the list and trigger exits empty it, while start sets
 * the burns going. The boss comes from init; while that reference is empty the burns still tick
 * but do nothing.
 */
#include "game/enemies/FireBossSkillScript.h"

#include <algorithm>

#include "engine/physics/collider.h"
#include "game/battle/GameScript.h"
#include "game/battle/HeroScript.h"
#include "game/data/MapLevelEntity.h"
#include "game/enemies/EnemyScript.h"

FH_REGISTER_COMPONENT(FireBossSkillScript)

void FireBossSkillScript::reflect(fh::Reflect<FireBossSkillScript>& r) {
  r.field("enemyScript", &FireBossSkillScript::enemyScript)
      .readable("heroCount", [](const FireBossSkillScript& f) { return static_cast<int>(f.enemys_list.size()); })
      .handler("onInvokeHit", &FireBossSkillScript::onInvokeHit);
}

void FireBossSkillScript::init(EnemyScript* boss) {
  enemyScript = boss ? boss->ref<EnemyScript>() : fh::Ref<EnemyScript>();
}

void FireBossSkillScript::onInvokeHit() {
  if (!enemyScript) return;  // the boss is gone: nothing to burn with
  // The cast drops the fraction: an attack of 25 burns for 12, and an attack of 1 for 0.
  const int damage = static_cast<int>(static_cast<float>(enemyScript->getAtk()) * 0.5f);
  const std::vector<fh::Ref<fh::Collider>> inside = enemys_list;  // a hit may change the scene
  for (const fh::Ref<fh::Collider>& c : inside) {
    if (!c) continue;
    if (HeroScript* hero = c->gameObject().getComponent<HeroScript>()) hero->hit(damage);
  }
}

void FireBossSkillScript::start() {
  if (GameScript* game = GameScript::s_instance.get())
    mapLevelData = MapLevelEntity::getInstance()->getDataById(game->cur_Theme, game->curMap);
  // The call goes by name, so the string has to match the handler registered in reflect.
  invokeRepeating("onInvokeHit", 0.2f, 0.2f);
}

// Stay notifications repeat while a collider is inside, so it is added only when not yet listed; a
// second entry would double its burn.
void FireBossSkillScript::onTriggerStay(fh::Collider& other) {
  if (!other.gameObject().compareTag("Hero")) return;
  const bool listed = std::any_of(enemys_list.begin(), enemys_list.end(),
                                  [&](const fh::Ref<fh::Collider>& c) { return c.get() == &other; });
  if (!listed) enemys_list.push_back(other.ref<fh::Collider>());
}

// No tag check is needed: a collider that was never listed is simply not found.
void FireBossSkillScript::onTriggerExit(fh::Collider& other) {
  auto it = std::find_if(enemys_list.begin(), enemys_list.end(),
                         [&](const fh::Ref<fh::Collider>& c) { return c.get() == &other; });
  if (it != enemys_list.end()) enemys_list.erase(it);
}
