#pragma once
// An enemy projectile (spit, bat lord bolt): flies straight along its facing, hurts the first
// hero it touches and vanishes there or on the floor. Walls and enemies do not stop it.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

enum class EnemyFlyObjType : int32_t {
  Null = 0,  // ignores contacts
  BatBossSkill = 1,
  VampireBatAtk = 2,
};

class EnemyFlyObj : public fh::Component {
  FH_COMPONENT(EnemyFlyObj, fh::Component)

public:
  EnemyFlyObjType enemyFiyObjType = EnemyFlyObjType::Null;  // set in the template
  int atk = 0;        // damage; the firing enemy's getAtk()
  float speed = 10;   // world units per second along its own forward axis

  void init(int damage) { atk = damage; }

  // Flight.
  void update() override;
  void onTriggerEnter(fh::Collider& other) override;

  static void reflect(fh::Reflect<EnemyFlyObj>& r);
};
