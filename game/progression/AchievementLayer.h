#pragma once
// The achievement tab's page (achievements and their rewards), on the normal
// canvas under the main menu. For now a page with its title; the menu learns that it is shown
// through s_instance and closes it with the other tab pages.
#include "game/shell/LayerBase.h"

class AchievementLayer : public LayerBase {
  FH_COMPONENT(AchievementLayer, LayerBase)

public:
  static inline fh::Ref<AchievementLayer> s_instance;

  void onCreated() override { s_instance = ref<AchievementLayer>(); }

  static void reflect(fh::Reflect<AchievementLayer>&) {}
};
