#pragma once
// Powder keg: the first hero to stand in it blows it up, and every living, vulnerable hero of the
// battle, wherever it stands, loses 20 % of its own maximum health. Children "zhayaotong1" (the
// keg), "effct_zhayaotong" (particles), "zhayaotongsuilie" (debris, legacy animation).
#include "engine/core/component.h"
#include "engine/core/reflect.h"

class Bomb : public fh::Component {
  FH_COMPONENT(Bomb, fh::Component)

public:
  // Collider off, keg hidden, effect and debris played, strike, sound; the object goes 0.8 s later.
  void blowUp();
  // Every hero neither dead nor invulnerable: hit(trunc(getAllHP() x 0.2)) and a vibration.
  void strike();
  // Delayed call: destroys the keg object.
  void suilieEnd();

  void onTriggerStay(fh::Collider& other) override;

  static void reflect(fh::Reflect<Bomb>& r);

private:
  // Several heroes may stand in the keg in the step it goes off: it blows up once.
  bool isBlown_ = false;
};
