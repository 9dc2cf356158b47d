#pragma once
// The hero tab's page (talents, skins, weapons and skills), on the normal
// canvas under the main menu. For now a page with its title; the menu learns that it is shown
// through s_instance and closes it with the other tab pages.
#include "game/shell/LayerBase.h"

class HeroLayer : public LayerBase {
  FH_COMPONENT(HeroLayer, LayerBase)

public:
  static inline fh::Ref<HeroLayer> s_instance;

  void onCreated() override { s_instance = ref<HeroLayer>(); }

  static void reflect(fh::Reflect<HeroLayer>&) {}
};
