#pragma once
// The fire boss's burning zone ("Prefabs/Game/FireBossSkill", trigger collider, a child of the
// boss): every 0.2 s each hero inside takes half the boss's attack.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

struct MapLevelData;
class EnemyScript;

class FireBossSkillScript : public fh::Component {
  FH_COMPONENT(FireBossSkillScript, fh::Component)

public:
  fh::Ref<EnemyScript> enemyScript;            // the boss that lit the zone
  const MapLevelData* mapLevelData = nullptr;  // read when the zone starts; not otherwise used
  std::vector<fh::Ref<fh::Collider>> enemys_list;  // hero colliders inside now

  void init(EnemyScript* boss);
  // One burn (repeating call).
  void onInvokeHit();

  // Reads the map-level row and starts the burns (first after 0.2 s, then every 0.2 s).
  void start() override;
  void onTriggerStay(fh::Collider& other) override;
  void onTriggerExit(fh::Collider& other) override;

  static void reflect(fh::Reflect<FireBossSkillScript>& r);
};
