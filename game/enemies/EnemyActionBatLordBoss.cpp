/*
 * Plays the boss's states and sends out rings of bolts on the skill clip's two events. EnemyScript
 * calls skill, which starts the clip; the clip's onSkill1 and onSkill2 events reach the handlers
 * registered in reflect, and both go through fireRing. A bolt carries the damage read from the
 * model at firing, and a tween flies it and destroys it at the end of its path unless a contact
 * has done so earlier.
 */
#include "game/enemies/EnemyActionBatLordBoss.h"

#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/prefab.h"
#include "engine/tween/Tween.h"
#include "game/battle/GameScript.h"
#include "game/common/RandomUtil.h"
#include "game/enemies/EnemyFlyObj.h"
#include "game/enemies/EnemyScript.h"

FH_REGISTER_COMPONENT(EnemyActionBatLordBoss)

namespace {

constexpr float kBoltDistance = 30.0f;

}  // namespace

void EnemyActionBatLordBoss::reflect(fh::Reflect<EnemyActionBatLordBoss>& r) {
  r.handler("onAtk", &EnemyActionBatLordBoss::onAtk)
      .handler("onSkill1", &EnemyActionBatLordBoss::onSkill1)
      .handler("onSkill2", &EnemyActionBatLordBoss::onSkill2);
}

void EnemyActionBatLordBoss::idle() { playIdle(); }

void EnemyActionBatLordBoss::run() { playRun(1); }

void EnemyActionBatLordBoss::attack() { playAttack("attack" + std::to_string(RandomUtil::getRandom(1, 2, 0))); }

void EnemyActionBatLordBoss::skill() { playSkill("skill1"); }

void EnemyActionBatLordBoss::die() { playDie(); }

void EnemyActionBatLordBoss::onAtk() { meleeStrike(); }

// One ring: count bolts evenly round the circle, the first straight behind the boss (turned by
// offset), each flying 30 units outwards, the later ones a little slower so the ring spirals.
static void fireRing(EnemyActionBatLordBoss& boss, int count, float offset) {
  EnemyScript* model = boss.model();
  GameScript* game = GameScript::s_instance.get();
  fh::GameObject* parent = game ? game->flyobjTrans.get() : nullptr;
  const fh::Vec3 bossPos = boss.transform().position();
  const float bossYaw = boss.transform().localEulerAngles().y;
  const int atk = model ? model->getAtk() : 0;
  for (int i = 0; i < count; ++i) {
    fh::Ref<fh::GameObject> bolt = fh::Prefab::instantiate("Prefabs/Game/BatBossSkill", parent);
    // The later bolts use the same template, so the rest of the ring is given up.
    if (!bolt) return;  // the template is missing: logged by the loader
    if (EnemyFlyObj* fly = bolt->getComponent<EnemyFlyObj>()) fly->atk = atk;
    bolt->transform().setPosition(bossPos + fh::Vec3{0, 1, 0});
    // With 18 bolts the step is 20 degrees: i = 0 gives -180, straight behind, and i = 9 gives 0,
    // straight ahead, both relative to the boss's yaw.
    const float a = static_cast<float>(i) * 360.0f / static_cast<float>(count) - 180.0f + bossYaw + offset;
    bolt->transform().setEulerAngles({0, a, 0});
    const float yaw = bolt->transform().localEulerAngles().y * 3.14159265358979f / 180.0f;
    const float h = bolt->transform().position().y;
    const fh::Vec3 end = bossPos + fh::Vec3{kBoltDistance * std::sin(yaw), h, kBoltDistance * std::cos(yaw)};
    // The distance is the same for the whole ring, so time sets the speed: bolt 0 takes 2.10 s,
    // bolt 17 takes 2.27 s.
    const float duration = 2.1f + 0.01f * static_cast<float>(i);
    fh::Ref<fh::GameObject> target = bolt;
    // The callback holds a handle, which reads none if the bolt was already spent on a hero or the
    // floor.
    fh::Tween::move(bolt, end, duration).setEase(fh::Ease::Linear).onComplete([target] {
      if (target) fh::GameObject::destroy(target);
    });
  }
}

void EnemyActionBatLordBoss::onSkill1() { fireRing(*this, 18, 0.0f); }

// The offset is half the 15 degree step, so bolts 12 and 13 pass 7.5 degrees either side of
// straight ahead.
void EnemyActionBatLordBoss::onSkill2() { fireRing(*this, 24, -7.5f); }
