#pragma once
// The exit confirmation behind the HUD's back button (layer GameExitLayer, high canvas).
// Leaving ends the battle with the result, which still pays for the levels passed.
#include "game/shell/LayerBase.h"

class GameExitLayer : public LayerBase {
  FH_COMPONENT(GameExitLayer, LayerBase)

public:
  // The shown exit screen; the battle destroys it when the battle ends while it is open.
  static inline fh::Ref<GameExitLayer> s_instance;

  void onClickCancel();
  void onClickExit();

  void onCreated() override;
  // Disables the joystick and grows "bg" in.
  void start() override;

  static void reflect(fh::Reflect<GameExitLayer>& r);

private:
  bool isClosing_ = false;  // answered: a second tap or Escape while it shrinks does nothing
};
