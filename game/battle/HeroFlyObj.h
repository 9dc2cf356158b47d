#pragma once
// A hero projectile ("Prefabs/Game/ArcherArrow" / "Prefabs/Game/MageAtk" + weapon id): hurts the
// first enemy it touches, vanishes on a wall; the shooter's tween carries it, and it is removed
// once a physics step has seen it at the end of its flight.
#include <cstdint>

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

class HeroScript;

enum class HeroFlyObjType : int32_t {
  Null = 0,  // never hits
  ArcherArrow = 1,
  MageAtk = 2,
};

class HeroFlyObj : public fh::Component {
  FH_COMPONENT(HeroFlyObj, fh::Component)

public:
  HeroFlyObjType heroFlyObjType = HeroFlyObjType::Null;  // set in the template
  fh::Ref<HeroScript> heroScript;                        // the shooter
  int atk = 0;                                           // damage, fixed at launch

  void init(HeroScript* shooter, int damage);

  // Copies a projectile or area template under the battle's flyobjTrans (top level without a
  // battle) at pos. None when the template cannot be copied.
  static fh::GameObject* spawn(const std::string& path, fh::Vec3 pos);
  // Flies the projectile in a straight line to `to` in `duration` seconds, then removes it after
  // the next physics step, which tests the end point and the stretch flown since the last step.
  void fly(fh::Vec3 to, float duration);
  // A basic shot: copies the template at `from`, turns it to the target's "hitPoint" (the target
  // itself without one) and sends it there with the shooter's attack in (distance + 1) ×
  // secondsPerUnit, distance being the shooter's to the target. False (logged) when the copy
  // fails or carries no HeroFlyObj.
  static bool shoot(const std::string& path, fh::Vec3 from, HeroScript& shooter, fh::GameObject& target,
                    float secondsPerUnit);

  void update() override;
  void onTriggerEnter(fh::Collider& other) override;

  static void reflect(fh::Reflect<HeroFlyObj>& r);

private:
  long landedStep_ = -1;  // physics step count when the flight ended; -1 while flying
};
