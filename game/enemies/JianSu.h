#pragma once
// Slowing zone: a hero inside walks (and runs its legs) at half speed.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

class JianSu : public fh::Component {
  FH_COMPONENT(JianSu, fh::Component)

public:
  void onTriggerStay(fh::Collider& other) override;
  void onTriggerExit(fh::Collider& other) override;

  static void reflect(fh::Reflect<JianSu>& r);
};
