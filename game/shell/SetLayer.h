#pragma once
// The settings popup of the menu's and the HUD's settings buttons. Until the settings screen is
// built it is a panel "bg" that grows in with a close button; closing it gives the menu's hero
// spin back.
#include "game/shell/LayerBase.h"

class SetLayer : public LayerBase {
  FH_COMPONENT(SetLayer, LayerBase)

public:
  static inline fh::Ref<SetLayer> s_instance;

  void onClickClose();

  void onCreated() override;
  void start() override;

  static void reflect(fh::Reflect<SetLayer>& r);

private:
  bool isClosing_ = false;
};
