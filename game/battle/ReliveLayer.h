#pragma once
// The revive offer (layer ReliveLayer): revives the hero only after a watched advertisement,
// which this game never shows, so "yes" ends in the "no_ad" toast. Nothing opens it today. Like
// the other battle screens it holds the joystick while it is up and grows in and shrinks out.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

class ReliveLayer : public fh::Component {
  FH_COMPONENT(ReliveLayer, fh::Component)

public:
  void onClickYes();
  void onClickNo();

  // Holds the joystick and grows "bg" in.
  void start() override;

  static void reflect(fh::Reflect<ReliveLayer>& r);
};
