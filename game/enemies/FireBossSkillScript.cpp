#include "game/enemies/FireBossSkillScript.h"

#include "engine/physics/collider.h"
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

void FireBossSkillScript::onInvokeHit() {}

void FireBossSkillScript::start() {}

void FireBossSkillScript::onTriggerStay(fh::Collider&) {}

void FireBossSkillScript::onTriggerExit(fh::Collider&) {}
