#pragma once
// The revive offer (layer ReliveLayer): revives the hero only after a watched advertisement,
// which this game never shows, so "yes" ends in the "no_ad" toast. Nothing opens it today.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

class ReliveLayer : public fh::Component {
  FH_COMPONENT(ReliveLayer, fh::Component)

public:
  void onClickYes();
  void onClickNo();

  static void reflect(fh::Reflect<ReliveLayer>& r);
};
