#pragma once
// The mage's skill area ("Prefabs/Game/MageSkill" + weapon id): strikes every living enemy within
// atkRange every 0.2 s, atkCount + 1 times in all, then destroys itself. Stays where dropped.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

class HeroScript;

class MageSkillScript : public fh::Component {
  FH_COMPONENT(MageSkillScript, fh::Component)

public:
  float atkRange = 0;              // radius; set in the template
  fh::Ref<HeroScript> heroScript;  // the mage
  int atkCount = 8;                // strikes left after the current one
  int atk = 0;                     // damage per strike

  void init(HeroScript* mage, int damage, int count);
  // One strike (repeating call).
  void onInvoke_Atk();

  // Starts the strikes: the first 0.2 s after creation, then every 0.2 s.
  void start() override;

  static void reflect(fh::Reflect<MageSkillScript>& r);
};
