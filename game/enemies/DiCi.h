#pragma once
// Floor spikes: down for disEnableTime, up for enableTime, forever; while up every hero inside
// takes trunc(add_atk x 20) + 20 every 0.3 s.
//
// Object references: where a field stands for a transform it holds the object carrying it.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

struct MapLevelData;

class DiCi : public fh::Component {
  FH_COMPONENT(DiCi, fh::Component)

public:
  fh::Ref<fh::GameObject> trans_ci;  // the spikes that move; set in the map
  bool isEnable = false;             // up and dangerous
  float startWaitTime = 0;           // before the first cycle; set in the map
  float enableTime = 3;              // seconds up
  float disEnableTime = 3;           // seconds down
  float ciDownPosY = -1;             // local height when down
  const MapLevelData* mapLevelData = nullptr;      // read at the first cycle
  std::vector<fh::Ref<fh::Collider>> enemys_list;  // hero colliders inside while up

  // Delayed calls of the cycle.
  void onInvokeStart();
  void onInvokeEnable();
  void onInvokeDisEnable();
  void onInvokeHit();

  void start() override;
  void onTriggerStay(fh::Collider& other) override;
  void onTriggerExit(fh::Collider& other) override;

  static void reflect(fh::Reflect<DiCi>& r);
};
