#pragma once
// The map choice of the map button: a panel that grows in from the top right and lists the map
// themes with the levels passed in each; tapping an open map makes it the current map, which
// slides the menu's stage strip. Only maps 1 and 2 can be chosen.
#include "game/shell/LayerBase.h"

class ChoiceMapLayer : public LayerBase {
  FH_COMPONENT(ChoiceMapLayer, LayerBase)

public:
  static inline fh::Ref<ChoiceMapLayer> s_instance;

  // The panel's two places: shown, and where it grows from and shrinks back to.
  static constexpr float kShownX = 307, kShownY = 373, kHiddenY = 600;

  void onClickMap(int mapId);
  void onClickClose();

  void onCreated() override;
  void start() override;

  static void reflect(fh::Reflect<ChoiceMapLayer>& r);

private:
  bool isClosing_ = false;

  // The buttons' map names, in the current language; again after every language switch.
  void showMapNames();
};
