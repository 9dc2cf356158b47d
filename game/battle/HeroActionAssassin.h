#pragma once
// Hero id 3: no skill animation; its mana is a stealth gauge. A full gauge hides the hero when it
// sets off running (see-through "_Alpha" skin material, enemies lose it as a target), the gauge
// drains while it runs hidden and refills while it stands, and the first blow after the stealth
// ends stuns its target for param1 seconds.
#include "game/battle/HeroActionBase.h"

struct SkinData;

class HeroActionAssassin : public HeroActionBase {
  FH_COMPONENT(HeroActionAssassin, HeroActionBase)

public:
  bool isDizzyAtk = false;              // the next onAtk stuns its target
  int skinId = -99;                     // skin whose materials the stealth swaps; -99: not looked up
  const SkinData* skinData = nullptr;   // that skin's row, kept after the first look-up

  // Enters or leaves stealth; leaving arms the stun.
  void setIsHide(bool isHide);

  void idle() override;
  void run() override;
  void attack() override;
  void skill() override {}  // never called: the model skips the skill for this class
  void die() override;
  void relive() override { idle(); }
  void base_update() override;
  HeroAction getHeroAction() override;

  // Attack clip event: strikes the nearest enemy in reach, stunning it when armed.
  void onAtk();
  void onSkill() {}

  static void reflect(fh::Reflect<HeroActionAssassin>& r);
};
