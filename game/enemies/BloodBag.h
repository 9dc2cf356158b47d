#pragma once
// Health pack: picked up by the first hero to stand in it, then heals it addBloodCount times,
// addBloodDurTime apart, by (maximum health / 100) x 3 each. Children "Particle System1" and
// "Particle System2" (the glow).
#include "engine/core/component.h"
#include "engine/core/reflect.h"

class HeroScript;

class BloodBag : public fh::Component {
  FH_COMPONENT(BloodBag, fh::Component)

public:
  fh::Ref<HeroScript> heroScript;  // the hero that picked it up
  float addBloodDurTime = 0.2f;    // seconds between heals
  float addBloodCount = 10;        // number of heals
  float restAddBloodCount = 0;     // heals left

  // One heal (repeating call).
  void onInvoke();

  void onTriggerStay(fh::Collider& other) override;

  static void reflect(fh::Reflect<BloodBag>& r);

private:
  // Two heroes may step in during the same physics step: only the first gets the pack.
  bool isPicked_ = false;
};
