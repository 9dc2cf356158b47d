#pragma once
// The cover shown for 2 s when a battle begins; in a one-player battle its end starts the fight.
#include "game/shell/LayerBase.h"

class LoadingLayer : public LayerBase {
  FH_COMPONENT(LoadingLayer, LayerBase)

public:
  // Schedules closeLayer after 2 s.
  void start() override;
  // Starts a one-player battle (GameScript.setGameStart) and destroys the cover.
  void closeLayer();

  static void reflect(fh::Reflect<LoadingLayer>& r);
};
