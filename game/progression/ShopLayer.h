#pragma once
// The shop tab's page, on the normal
// canvas under the main menu. For now a page with its title; the menu learns that it is shown
// through s_instance and closes it with the other tab pages.
#include "game/shell/LayerBase.h"

class ShopLayer : public LayerBase {
  FH_COMPONENT(ShopLayer, LayerBase)

public:
  static inline fh::Ref<ShopLayer> s_instance;

  void onCreated() override { s_instance = ref<ShopLayer>(); }

  static void reflect(fh::Reflect<ShopLayer>&) {}
};
